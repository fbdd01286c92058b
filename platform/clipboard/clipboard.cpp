#include "platform/bridge/error_text.h"
#include "platform/clipboard/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::Clipboard {

namespace {

Result<QClipboard*> systemClipboard(const QString& operation) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return errorFromText(0, QCoreApplication::translate("Clipboard", "%1: there is no connection to the display.").arg(operation));
    return QGuiApplication::clipboard();
}

} // namespace

Result<void> Clear() {
    QClipboard* clipboard = TRY(systemClipboard(QCoreApplication::translate("Clipboard", "The clipboard could not be emptied")));
    clipboard->clear();
    return {};
}

Result<void> SetText(const QString& text) {
    const QString operation = QCoreApplication::translate("Clipboard", "The text could not be put on the clipboard");
    QClipboard* clipboard = TRY(systemClipboard(operation));
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data); // the clipboard owns it from here on
    // Only the pointer is compared, so that a large text is not read back; a clipboard that kept
    // someone else's data is asked for its text before giving up.
    const QMimeData* held = clipboard->mimeData();
    if (held == data || (held && held->hasText() && held->text() == text))
        return {};
    return errorFromText(0, QCoreApplication::translate("Clipboard", "%1: another program holds the clipboard.").arg(operation));
}

bool GetFormat(int format) {
    if (format != TextFormat || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace platform::Clipboard
