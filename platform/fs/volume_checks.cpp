/*
 * Climbs from an open folder towards the root, comparing file identities instead of paths.
 */
#include "platform/fs/volume_checks.h"

#include <fcntl.h>

namespace platform::fs {

SystemResult<bool> isWithinFolder(int dirFd, const FileStat& folder) {
    // A duplicate, so the climb never closes the caller's `dirFd`.
    UniqueFd current = TRY(system::dup(dirFd));
    FileStat here = TRY(system::fstat(current.get()));
    for (;;) {
        if (here.sameFileAs(folder))
            return true;
        // O_PATH lets the climb pass parents we may not read.
        UniqueFd up = TRY(system::openat(current.get(), "..", O_PATH | O_DIRECTORY));
        const FileStat above = TRY(system::fstat(up.get()));
        if (above.sameFileAs(here))
            return false; // reached "/"
        current = std::move(up);
        here = above;
    }
}

} // namespace platform::fs
