#include "platform/fs/entry_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

namespace {

bool needsOwner(const FileStat& source, Ownership ownership) {
    return ownership.keepsSource && (source.uid != ownership.myUid || source.gid != ownership.myGid);
}

} // namespace

int keepAttributes(int fd, const FileStat& source, Ownership ownership, SetMode setMode) {
    if (needsOwner(source, ownership))
        (void)::fchown(fd, source.uid, source.gid); // a user cannot give files away; not worth failing for
    if (setMode == SetMode::Yes && ::fchmod(fd, source.mode & kKeptModeBits) != 0)
        return errno;
    const timespec times[2] = {source.atime, source.mtime};
    if (::futimens(fd, times) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    return 0;
}

void keepEntryAttributes(int folder, const char* name, const FileStat& source, Ownership ownership) {
    if (needsOwner(source, ownership))
        (void)::fchownat(folder, name, source.uid, source.gid, AT_SYMLINK_NOFOLLOW);
    const timespec times[2] = {source.atime, source.mtime};
    (void)::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace platform::fs
