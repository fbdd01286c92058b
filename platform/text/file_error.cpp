#include "platform/text/file_error.h"

#include "platform/bridge/error_text.h"
#include "platform/fs/fs_error.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

Error fileError(const char* action, const QString& path, int code) {
    return errorFromText(code,
                         QStringLiteral("Cannot %1 \"%2\": %3.")
                             .arg(QLatin1String(action), path, QString::fromUtf8(fs::reasonText(code))));
}

Error notRegularFile(const char* action, const QString& path, mode_t mode) {
    const char* kind = S_ISFIFO(mode)                    ? "a named pipe"
                       : S_ISSOCK(mode)                  ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                         : "something else";
    return errorFromText(EINVAL, QStringLiteral("Cannot %1 \"%2\": it is %3, not a regular file.")
                                     .arg(QLatin1String(action), path, QLatin1String(kind)));
}

} // namespace platform
