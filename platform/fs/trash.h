#pragma once
// Moving an entry to the desktop's Trash in the layout every desktop's trash reads, so that any of them
// can list it and put it back:
// - an entry on the volume of the user's data folder ($XDG_DATA_HOME, by default ~/.local/share) goes
//   to the home trash, $XDG_DATA_HOME/Trash, and its record holds its absolute path;
// - an entry on another volume goes to that volume's own trash: $topdir/.Trash/$uid where the
//   administrator made $topdir/.Trash (a folder with the sticky bit, no link), else $topdir/.Trash-$uid;
//   its record holds its path from $topdir, so that it is found again wherever the volume is mounted.
// The entry keeps its name in the trash's files/ folder, or takes a free variant of it ("name.2"); the
// record info/<name>.trashinfo (its original path, percent-encoded, and the local date and time) is
// written, made exclusively, and flushed before the entry moves, by one rename, never a copy. A
// folder's size goes into the trash's directorysizes cache.
//
// Every trash folder is reached from its parent's descriptor without following a link, and must be a
// folder of ours on the entry's own volume; one that is not (a link, a file, another user's folder, a
// mount) is not used. Where no trash can be used, and for what is in the trash already, nothing is
// changed and the caller is told so, to remove the entry as it would have without a trash.

#include "platform/core/result.h"
#include "platform/fs/file_stat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::fs {

enum class Trashed { InTrash, NoTrash };

// Moves the entry `name` of the open folder `folder` (statx `folderStat`; the entry's own statx
// `entry`, a link not followed) into the trash of its volume. `path` is the entry's path as the caller
// gave it. A folder that holds the trash itself is refused. `treeBytes`, a folder's size as the caller
// counted it while checking the tree, goes into the trash's cache of folder sizes.
Result<Trashed> moveToTrash(int folder, const FileStat& folderStat, const std::string& name, const FileStat& entry,
                            const std::string& path, std::optional<std::uint64_t> treeBytes = std::nullopt);

// A path's bytes as a trash record holds them: every byte but letters, digits, "-._~" and "/" as %XX.
std::string percentEncoded(std::string_view bytes);

} // namespace platform::fs
