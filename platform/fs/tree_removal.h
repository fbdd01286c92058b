#pragma once
// Removing a folder tree in two passes: list it and check that every entry can go (no volume mounted
// inside, nothing immutable, nothing read-only unless forced, every folder writable by us), then
// remove what was listed. So a refusal removes nothing.
//
// Both passes reach each folder only through a descriptor opened from its parent's with O_NOFOLLOW, and
// the removal goes on only into the very folder that was listed (device and inode): a folder that
// someone swaps for a link, or for another folder, while we run is never entered. A bounded number of
// descriptors stays open, however deep the tree; no path of more than one component is ever used.

#include "platform/core/result.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/progress_meter.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// What an entry of a moved tree was when it was copied; its removal waits on it being so still.
struct EntryStamp {
    std::uint64_t ino = 0;
    std::uint64_t size = 0;
    timespec mtime{};
    timespec ctime{};
    // A file of several names: removing one of them changes the change time of the others, so only the
    // rest is compared.
    bool linked = false;

    static EntryStamp of(const FileStat& stat) {
        return {stat.ino, stat.size, stat.mtime, stat.ctime, !stat.isDir() && stat.nlink > 1};
    }
    bool matches(const FileStat& stat) const;
};

struct FolderListing {
    std::string name;
    mode_t mode = 0;
    dev_t dev = 0; // the folder that was listed: a folder reopened for removal must be this one
    std::uint64_t ino = 0;
    std::vector<std::string> entries; // everything but folders
    std::vector<EntryStamp> stamps;   // a move's source: one per entry, as it was copied
    std::deque<FolderListing> folders; // a deque: a folder's place stays while others are added
    std::uint64_t bytes = 0;           // the sizes of `entries` as they were listed
};

// The sizes of everything but folders in the listed tree, as listed.
std::uint64_t bytesIn(const FolderListing& listing);

// Lists the folder `name` of `parentFd` (statx `stat`, shown as `shown`) for removal, checking each entry.
Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     std::string_view shown, ProgressMeter& meter);

// Removes the listed tree, the folder itself last. An entry with a stamp that no longer matches it is
// left in place (and so are the folders that hold it); the error then names it.
Result<void> removeListed(int parentFd, const FolderListing& listing, std::string_view shown,
                          ProgressMeter& meter);

// Best-effort removal of a tree this operation created itself, when undoing a failed copy: the folder
// `name` (one component) of `parentFd`, only if it is still the folder `made` (device and inode).
void removeOwnTree(int parentFd, const std::string& name, const FileStat& made);

// Removes from the folder `folder` what a run of ours that was killed part-way left there: entries under
// temporary names (temporary_name.h) that carry our mark from a run that has ended (run_mark.h), and
// the replacements such a run recorded in a journal there, finished or undone (replace_journal.h).
// Whatever cannot be proved so stays untouched, contents and all. Best effort, as a tidy-up.
void removeLeftovers(int folder);

} // namespace platform::fs
