#pragma once
// The system clipboard as the windows use it: Clear, SetText and GetFormat. Clear and SetText report a
// clipboard that cannot be written (no display connection, another program keeping it) as an error the
// window shows; GetFormat only asks and never fails.

#include "platform/core/result.h"

#include <QString>

namespace platform::Clipboard {

// Clipboard format numbers: 1 is plain text.
constexpr int TextFormat = 1;

Result<void> Clear();
Result<void> SetText(const QString& text);

// True when the clipboard holds data of `format`; only plain text (1) is known, any other gives false.
bool GetFormat(int format);

} // namespace platform::Clipboard
