#pragma once
// Where a folder stands: at the root of a volume, or inside another folder.

#include "platform/fs/file_stat.h"
#include "platform/fs/system.h"

namespace platform::fs {

// `entry` (in the folder `parent`) is "/" or the mount point of a volume, bind mounts included.
inline bool isVolumeRoot(const FileStat& entry, const FileStat& parent) {
    return entry.mountRoot || entry.dev != parent.dev || entry.sameFileAs(parent);
}

// Whether the folder open as `dirFd` is `folder` itself or lies anywhere beneath it, following the
// physical ".." chain up to "/".
SystemResult<bool> isWithinFolder(int dirFd, const FileStat& folder);

} // namespace platform::fs
