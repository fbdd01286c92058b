#pragma once
// Removing a folder tree in two passes: list it and check that every entry can go (no volume mounted
// inside, nothing immutable, nothing read-only unless forced, every folder writable by us), then
// remove what was listed. So a refusal removes nothing.

#include "platform/core/result.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/progress_meter.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

struct FolderListing {
    std::string name;
    mode_t mode = 0;
    std::vector<std::string> entries; // everything but folders
    std::vector<FolderListing> folders;
};

// Lists the folder `name` of `parentFd` (statx `stat`, shown as `shown`) for removal, checking each entry.
Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     std::string_view shown, ProgressMeter& meter);

// Removes the listed tree, the folder itself last.
Result<void> removeListed(int parentFd, const FolderListing& listing, std::string_view shown,
                          ProgressMeter& meter);

// Best-effort removal of a tree this operation created itself, when undoing a failed copy.
void removeOwnTree(int parentFd, const std::string& name);

} // namespace platform::fs
