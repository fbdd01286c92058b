#pragma once
// The question put before a save replaces an existing file, asked the same way by every save dialog.

#include <QString>

class QWidget;

namespace platform {

// A message box (Yes/No, warning icon, "No" the default) naming the file; true when the user agrees.
bool confirmReplace(const QString& path, const QString& title, QWidget* parent);

} // namespace platform
