/* The writer's syncfs, which the kernel does not pass on to a FUSE file system: the real call, then a
   look-up of a name that the power-cut file system (power_cut_fs.cpp) takes as the flush of the whole
   volume, when the descriptor is on that volume ($POWER_CUT_MOUNT). In C, so that the definition need
   not match the C++ declaration of the system headers to the letter. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int syncfs(int fd) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    const int result = real ? real(fd) : 0;
    const char* mount = getenv("POWER_CUT_MOUNT");
    struct stat volume, of;
    if (result == 0 && mount && stat(mount, &volume) == 0 && fstat(fd, &of) == 0 && volume.st_dev == of.st_dev) {
        char name[4096];
        snprintf(name, sizeof name, "%s/.power-cut-syncfs", mount);
        struct stat ignored;
        (void)stat(name, &ignored);
    }
    return result;
}
