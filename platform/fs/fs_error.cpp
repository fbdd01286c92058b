#include "platform/fs/fs_error.h"

#include "platform/bridge/error_text.h"

#include <cstring>

namespace platform::fs {

QString reasonText(int code) {
    if (const char* text = ::strerrordesc_np(code))
        return QString::fromUtf8(text);
    return QStringLiteral("Error %1").arg(code);
}

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QString shownChild(const QString& shownFolder, const std::string& name) {
    return shownFolder + QLatin1Char('/') + pathFromBytes(name);
}

Error systemFailure(int code, const char* doing, const QString& item) {
    QString text = reasonText(code);
    if (doing && !item.isEmpty())
        text += QStringLiteral(" (%1 %2)").arg(QString::fromLatin1(doing), quoted(item));
    return errorFromText(code, text);
}

Error refusal(int code, const QString& why) {
    return errorFromText(code, reasonText(code) + QStringLiteral(" (") + why + ')');
}

Error inOperation(Error inner, Operation operation, const QString& source, const QString& destination) {
    if (inner.isCancelled())
        return inner;
    QString text;
    switch (operation) {
    case Operation::Copy:
        text = QStringLiteral("Cannot copy ");
        break;
    case Operation::Move:
        text = QStringLiteral("Cannot move ");
        break;
    case Operation::Delete:
        text = QStringLiteral("Cannot delete ");
        break;
    }
    text += quoted(source);
    if (operation != Operation::Delete)
        text += QStringLiteral(" to ") + quoted(destination);
    return errorFromText(inner.code(), text + QStringLiteral(": ") + errorText(inner));
}

} // namespace platform::fs
