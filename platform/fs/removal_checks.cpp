#include "platform/fs/removal_checks.h"

#include "platform/fs/fs_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {

Result<void> checkFolderAllowsRemoval(int dirFd, const FileStat& dir, const QString& shown) {
    if (dir.unchangeable)
        return refusal(EPERM, quoted(shown) + QStringLiteral(" is immutable or append-only"));
    if (::geteuid() != 0 && ::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return systemFailure(errno, "changing", shown);
    return {};
}

Result<void> checkEntryRemovable(const FileStat& dir, const FileStat& entry, uid_t me, const QString& shown) {
    if (entry.unchangeable)
        return refusal(EPERM, quoted(shown) + QStringLiteral(" is immutable or append-only"));
    if ((dir.mode & S_ISVTX) && me != 0 && me != dir.uid && me != entry.uid)
        return refusal(EPERM, quoted(shown) + QStringLiteral(" belongs to another user in a shared folder"));
    return {};
}

} // namespace platform::fs
