// Vostrel starts by loading and showing its main window; there is no other start-up code.

#include "app/main_window/main_window.h"
#include "platform/forms/form_instance.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vostrel"));
    // The program ends when its main window is unloaded, not when its last window closes (the editor
    // may close while the main window stays).
    QApplication::setQuitOnLastWindowClosed(false);
    platform::FormInstance<vostrel::Form1>::show();
    return app.exec();
}
