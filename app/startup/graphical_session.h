#pragma once
// Whether the program's windows have somewhere to go, found out before the toolkit is started: without
// a window system the toolkit gives up by aborting, which tells the user nothing useful.

#include <QString>

namespace vostrel {

// What the command line asked of the toolkit: -platform and -display, empty when not given.
struct SessionRequest {
    QString platform;
    QString display;
};

// An empty text when the window system the toolkit will use answers; otherwise one line for the user
// that names each variable looked at and what was found in it. When nothing names a platform and only a
// Wayland compositor answers, it asks the toolkit for Wayland, which it would not choose by itself.
QString missingGraphicalSession(const SessionRequest& request);

} // namespace vostrel
