/* See call_log.h. In C, so that these definitions need not match the C++ declarations of the system
   headers to the letter. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

/* A wrapper below notes its call in a fixed table under one mutex, then looks up the next
   definition of the same symbol and returns its result. Recording happens only between
   callLogStart and callLogStop; the entries stay readable by index after the stop, until the next
   start sets the count to zero. */
#define MOST_ENTRIES 8192

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int watching;
static size_t count;
static char entries[MOST_ENTRIES][128];

static void note(const char* call, const char* name) {
    pthread_mutex_lock(&lock);
    /* With 8192 entries held, a further call goes unrecorded but is still passed on. snprintf cuts
       a text at 127 bytes, so a long name loses its end. */
    if (watching && count < MOST_ENTRIES) {
        if (name)
            snprintf(entries[count], sizeof entries[count], "%s %s", call, name);
        else
            snprintf(entries[count], sizeof entries[count], "%s", call);
        ++count;
    }
    pthread_mutex_unlock(&lock);
}

void callLogStart(void) {
    pthread_mutex_lock(&lock);
    count = 0;
    watching = 1;
    pthread_mutex_unlock(&lock);
}

void callLogStop(void) {
    pthread_mutex_lock(&lock);
    watching = 0;
    pthread_mutex_unlock(&lock);
}

size_t callLogCount(void) {
    return count;
}

const char* callLogEntry(size_t index) {
    return index < count ? entries[index] : "";
}

/* RTLD_NEXT searches the objects after this one; a plain call to fsync here would reach the
   wrapper again and recurse without end. */
#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

int fsync(int fd) {
    note("fsync", NULL);
    return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd) {
    note("fdatasync", NULL);
    return REAL("fdatasync", int (*)(int))(fd);
}

int syncfs(int fd) {
    note("syncfs", NULL);
    return REAL("syncfs", int (*)(int))(fd);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    note("rename", to);
    return REAL("renameat", int (*)(int, const char*, int, const char*))(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    note("rename", to);
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(fromFolder, from, toFolder,
                                                                                   to, flags);
}

int unlinkat(int folder, const char* name, int flags) {
    note("unlink", name);
    return REAL("unlinkat", int (*)(int, const char*, int))(folder, name, flags);
}
