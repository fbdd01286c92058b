#pragma once
// Giving a copy its source's permission bits, times and (for a move) owner.

#include "platform/fs/file_stat.h"
#include "platform/fs/system.h"

#include <unistd.h>

namespace platform::fs {

// Whose a copy is: whoever made it, or (a moved entry) its source's owner and group where the
// system lets us. Our own ids are read once per operation, not once per file.
struct Ownership {
    static Ownership ours() { return {false, 0, 0}; }
    static Ownership keepSource() { return {true, ::geteuid(), ::getegid()}; }
    bool keepsSource;
    uid_t myUid;
    gid_t myGid;
};

// Set-user and set-group bits are not copied: a copy made by someone else must not run as its maker.
constexpr mode_t kKeptModeBits = 01777;

enum class SetMode { No, Yes };

// For the new entry open as `fd`. Times that the target file system cannot hold do not fail the copy.
SystemResult<void> keepAttributes(int fd, const FileStat& source, Ownership ownership, SetMode setMode);

// The same for the entry `name` of `folder` that cannot be opened (a link, pipe, socket or device).
void keepEntryAttributes(int folder, const char* name, const FileStat& source, Ownership ownership);

} // namespace platform::fs
