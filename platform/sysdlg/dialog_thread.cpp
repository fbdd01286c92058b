#include "platform/sysdlg/dialog_thread.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace platform::sysdlg {

bool ensureApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance())
        return qobject_cast<QApplication*>(existing) != nullptr;
    // Without a display the toolkit ends the process instead of failing; the host gets a failed dialog.
    auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!given("QT_QPA_PLATFORM") && !given("DISPLAY") && !given("WAYLAND_DISPLAY"))
        return false;
    // Kept for the process: dialogs may be shown again, and the host may still hold their windows.
    static int argc = 1;
    static char name[] = "pendlow";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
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
