#include "platform/bridge/error_text.h"
#include "platform/clipboard/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::Clipboard {

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(Clipboard) }; // the translator's context of this file's texts
} // namespace

namespace {

Result<QClipboard*> systemClipboard(const QString& operation) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return errorFromText(0, Texts::tr("%1: there is no connection to the display.").arg(operation));
    return QGuiApplication::clipboard();
}

} // namespace

Result<void> Clear() {
    QClipboard* clipboard = TRY(systemClipboard(Texts::tr("The clipboard could not be emptied")));
    clipboard->clear();
    return {};
}

Result<void> SetText(const QString& text) {
    const QString operation = Texts::tr("The text could not be put on the clipboard");
    QClipboard* clipboard = TRY(systemClipboard(operation));
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data); // the clipboard owns it from here on
    // Only the pointer is compared, so that a large text is not read back; a clipboard that kept
    // someone else's data is asked for its text before giving up.
    const QMimeData* held = clipboard->mimeData();
    if (held == data || (held && held->hasText() && held->text() == text))
        return {};
    return errorFromText(0, Texts::tr("%1: another program holds the clipboard.").arg(operation));
}

bool GetFormat(int format) {
    if (format != TextFormat || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace platform::Clipboard
