/*
 * Refuses a removal early from attributes already read, once for a folder and once for an entry in
 * it; the folder check also asks the system about access.
 */
#include "platform/fs/removal_checks.h"

#include "platform/fs/fs_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {

Result<void> checkFolderAllowsRemoval(int dirFd, const FileStat& dir, std::string_view shown) {
    if (dir.unchangeable)
        return refusal(EPERM, quoted(shown) + " is immutable or append-only");
    // AT_EACCESS tests the effective ids, the ones a removal would run with; root is not asked.
    if (::geteuid() != 0)
        TRY_VOID(worded(system::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS), "changing", shown));
    return {};
}

Result<void> checkEntryRemovable(const FileStat& dir, const FileStat& entry, uid_t me,
                                 std::string_view shown) {
    if (entry.unchangeable)
        return refusal(EPERM, quoted(shown) + " is immutable or append-only");
    if ((dir.mode & S_ISVTX) && me != 0 && me != dir.uid && me != entry.uid)
        return refusal(EPERM, quoted(shown) + " belongs to another user in a shared folder");
    return {};
}

} // namespace platform::fs
