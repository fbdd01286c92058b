#include "platform/fs/volume_checks.h"

#include "platform/fs/unique_fd.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::fs {

int isWithinFolder(int dirFd, const FileStat& folder, bool& within) {
    within = false;
    UniqueFd current(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!current.valid())
        return errno;
    FileStat here;
    if (const int error = statFd(current.get(), here))
        return error;
    for (;;) {
        if (here.sameFileAs(folder)) {
            within = true;
            return 0;
        }
        UniqueFd up(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid())
            return errno;
        FileStat above;
        if (const int error = statFd(up.get(), above))
            return error;
        if (above.sameFileAs(here))
            return 0; // reached "/"
        current = std::move(up);
        here = above;
    }
}

} // namespace platform::fs
