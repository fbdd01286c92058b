/*
 * Applies owner, mode and times to a copy through its descriptor, or owner and times by name for
 * an entry that is not opened. A refused change of owner is ignored in both.
 */
#include "platform/fs/entry_attributes.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::fs {

namespace {

// The ids count only when keepsSource is set; Ownership::ours() leaves them 0.
bool needsOwner(const FileStat& source, Ownership ownership) {
    return ownership.keepsSource && (source.uid != ownership.myUid || source.gid != ownership.myGid);
}

} // namespace

SystemResult<void> keepAttributes(int fd, const FileStat& source, Ownership ownership, SetMode setMode) {
    if (needsOwner(source, ownership))
        (void)system::fchown(fd, source.uid,
                             source.gid); // a user cannot give files away; not worth failing for
    if (setMode == SetMode::Yes)
        TRY_VOID(system::fchmod(fd, source.mode & kKeptModeBits));
    const timespec times[2] = {source.atime, source.mtime};
    // Refused or unsupported times are tolerated; any other error, such as EIO, is returned.
    if (auto kept = system::futimens(fd, times);
        !kept && kept.error().code != EPERM && kept.error().code != EOPNOTSUPP)
        return kept;
    return {};
}

void keepEntryAttributes(int folder, const char* name, const FileStat& source, Ownership ownership) {
    if (needsOwner(source, ownership))
        (void)system::fchownat(folder, name, source.uid, source.gid, AT_SYMLINK_NOFOLLOW);
    const timespec times[2] = {source.atime, source.mtime};
    (void)system::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace platform::fs
