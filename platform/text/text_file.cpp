#include "platform/text/text_file.h"

namespace platform {

Result<DecodedText> readTextFile(const QString& path) {
    return Error(ENOSYS, QStringLiteral("Cannot open \"%1\": not implemented yet").arg(path));
}

Result<void> writeTextFile(const QString& path, QStringView text, TextEncoding encoding) {
    return writeFileReplacing(path, encodeText(text, encoding));
}

Result<void> writeFileReplacing(const QString& path, QByteArrayView bytes) {
    Q_UNUSED(bytes);
    return Error(ENOSYS, QStringLiteral("Cannot save \"%1\": not implemented yet").arg(path));
}

} // namespace platform
