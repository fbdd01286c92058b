#include "platform/sysdlg/dialog_thread.h"

#include "platform/sysdlg/display_probe.h"

#include <QApplication>
#include <QWidget>

#include <string>

namespace platform::sysdlg {

bool ensureApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance())
        return qobject_cast<QApplication*>(existing) != nullptr;
    // The toolkit ends the process when it cannot start a platform plugin; the host gets a failed dialog
    // instead, and may try again once a display is there.
    const std::optional<std::string> platform = reachablePlatform(systemProbes());
    if (!platform)
        return false;
    // Started on the very plugin that answered, not left to choose again. Kept for the process: dialogs
    // may be shown again, and the host may still hold their windows.
    static int argc = 3;
    static char name[] = "pendlow";
    static char option[] = "-platform";
    static std::string chosen = *platform;
    static char* argv[] = {name, option, chosen.data(), nullptr};
    static QApplication* application = new QApplication(argc, argv);
    letGoOfDisplayCheck();
    return application != nullptr;
}

QWidget* ownerWindow(HWND handle) {
    if (!handle)
        return nullptr;
    // Compared with the live widgets before it is used, so that a stale or foreign handle is never
    // followed.
    auto* candidate = reinterpret_cast<QWidget*>(handle);
    return QApplication::allWidgets().contains(candidate) ? candidate->window() : nullptr;
}

} // namespace platform::sysdlg
