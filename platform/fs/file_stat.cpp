/*
 * Fills a FileStat from one statx call, returning 0, or the errno of the failed call with `out`
 * left as it was.
 */
#include "platform/fs/file_stat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace platform::fs {

int statAt(int dirFd, const char* name, int flags, FileStat& out) {
    struct statx sx;
    if (::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx) != 0)
        return errno;
    out.mode = sx.stx_mode;
    out.uid = sx.stx_uid;
    out.gid = sx.stx_gid;
    out.size = sx.stx_size;
    out.blocks = sx.stx_blocks;
    out.ino = sx.stx_ino;
    // statx gives the device in two halves; joined, it can be compared as one dev_t in sameFileAs.
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    out.nlink = sx.stx_nlink;
    out.atime = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
    out.mtime = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
    const auto known = sx.stx_attributes_mask;
    // A bit outside the mask is one the file system does not report, so its value means nothing;
    // here it counts as false.
    const auto set = sx.stx_attributes & known;
    out.mountRoot = (set & STATX_ATTR_MOUNT_ROOT) != 0;
    out.unchangeable = (set & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
    return 0;
}

} // namespace platform::fs
