#pragma once
// Renaming that never replaces what is already there.

namespace platform::fs {

// renameat that fails with EEXIST when `to` exists. Returns 0 or errno.
int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

} // namespace platform::fs
