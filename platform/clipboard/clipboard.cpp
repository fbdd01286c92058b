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

const QString plainText = QStringLiteral("text/plain");
const QString plainUtf8 = QStringLiteral("text/plain;charset=utf-8");

class DeferredTextData final : public QMimeData {
public:
    explicit DeferredTextData(DeferredText text) : m_text(std::move(text)) {}

    QStringList formats() const override { return {plainText, plainUtf8}; }
    bool hasFormat(const QString& format) const override { return format == plainText || format == plainUtf8; }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (!hasFormat(format))
            return {};
        if (type.id() == QMetaType::QString)
            return m_text.text();
        return m_text.utf8();
    }

private:
    DeferredText m_text;
};

// Hands `data` to the clipboard and checks that it took it: only the pointer is compared, so that a
// large text is not read back; a clipboard that kept someone else's data is asked for its text before
// giving up, when there is one to compare.
Result<void> offer(QClipboard* clipboard, QMimeData* data, const QString* text) {
    const QString operation = Texts::tr("The text could not be put on the clipboard");
    clipboard->setMimeData(data); // the clipboard owns it from here on
    const QMimeData* held = clipboard->mimeData();
    if (held == data || (text && held && held->hasText() && held->text() == *text))
        return {};
    return errorFromText(0, Texts::tr("%1: another program holds the clipboard.").arg(operation));
}

} // namespace

Result<void> Clear() {
    QClipboard* clipboard = TRY(systemClipboard(Texts::tr("The clipboard could not be emptied")));
    clipboard->clear();
    return {};
}

Result<void> SetText(const QString& text) {
    QClipboard* clipboard = TRY(systemClipboard(Texts::tr("The text could not be put on the clipboard")));
    auto* data = new QMimeData;
    data->setText(text);
    return offer(clipboard, data, &text);
}

Result<void> SetText(DeferredText text) {
    QClipboard* clipboard = TRY(systemClipboard(Texts::tr("The text could not be put on the clipboard")));
    return offer(clipboard, deferredTextData(std::move(text)), nullptr);
}

QMimeData* deferredTextData(DeferredText text) {
    return new DeferredTextData(std::move(text));
}

bool GetFormat(int format) {
    if (format != TextFormat || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace platform::Clipboard
