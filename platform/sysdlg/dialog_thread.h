#pragma once
// What every system dialog function does before it shows its dialog (toolkit side, not part of the C
// interface).

#include "platform/sysdlg/types.h"

class QWidget;

namespace platform::sysdlg {

// Makes sure the process has a toolkit application with widgets: a host written in C has none, so the
// first dialog creates one on the calling thread and keeps it for the life of the process. False when
// there is none to be had (a non-widget application, or no display), so the caller reports a failed
// dialog.
bool ensureApplication();

// The window a record's hwndOwner names, to make its dialog modal to: the top-level window of that
// widget, or nullptr for 0 or a handle that names no live widget of this process (the dialog then has no
// owner and is centred on the screen).
QWidget* ownerWindow(HWND handle);

} // namespace platform::sysdlg
