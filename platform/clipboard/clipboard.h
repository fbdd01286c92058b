#pragma once
// The system clipboard as the windows use it: Clear, SetText and GetFormat. Clear and SetText report a
// clipboard that cannot be written (no display connection, another program keeping it) as an error the
// window shows; GetFormat only asks and never fails.

#include "platform/core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QMimeData;

namespace platform::Clipboard {

// Clipboard format numbers: 1 is plain text.
constexpr int TextFormat = 1;

Result<void> Clear();
Result<void> SetText(const QString& text);

// Plain text that is made only when a program asks the clipboard for it (pastes), so that putting a
// large text there costs nothing until then. Each function makes the whole text: as UTF-16 for this
// program's own paste, as UTF-8 for another program's.
struct DeferredText {
    std::function<QString()> text;
    std::function<QByteArray()> utf8;
};
Result<void> SetText(DeferredText text);
// The same as data for QClipboard::setMimeData (the selection clipboard, a drag).
QMimeData* deferredTextData(DeferredText text);

// True when the clipboard holds data of `format`; only plain text (1) is known, any other gives false.
bool GetFormat(int format);

} // namespace platform::Clipboard
