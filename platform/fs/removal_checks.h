#pragma once
// Whether we may remove entries, asked before anything is removed: a delete (or the source side of a
// move across volumes) must not stop half-way on an entry the system will refuse.

#include "platform/core/result.h"
#include "platform/fs/file_stat.h"

#include <string_view>

namespace platform::fs {

// The folder open as `dirFd` (statx `dir`, shown as `shown`) lets us remove its entries.
Result<void> checkFolderAllowsRemoval(int dirFd, const FileStat& dir, std::string_view shown);

// The entry `entry` of that folder may be removed by the user `me`: not immutable or append-only,
// and not another user's entry in a folder with the sticky bit.
Result<void> checkEntryRemovable(const FileStat& dir, const FileStat& entry, uid_t me,
                                 std::string_view shown);

} // namespace platform::fs
