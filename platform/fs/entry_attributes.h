#pragma once
// Giving a copy its source's permission bits, times and (for a move) owner.

#include "platform/fs/file_stat.h"

namespace platform::fs {

enum class Ownership {
    Ours,       // a copy belongs to whoever made it
    KeepSource, // a moved entry keeps its owner and group where the system lets us
};

// Set-user and set-group bits are not copied: a copy made by someone else must not run as its maker.
constexpr mode_t kKeptModeBits = 01777;

enum class SetMode { No, Yes };

// For the new entry open as `fd`. Returns 0 or errno. Times that the target file system cannot hold
// do not fail the copy.
int keepAttributes(int fd, const FileStat& source, Ownership ownership, SetMode setMode);

// The same for the entry `name` of `folder` that cannot be opened (a link, pipe, socket or device).
void keepEntryAttributes(int folder, const char* name, const FileStat& source, Ownership ownership);

} // namespace platform::fs
