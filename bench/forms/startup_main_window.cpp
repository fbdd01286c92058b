// Start-up of the real main window, exactly as the program starts it, ending at its first paint.

#include "app/main_window/main_window.h"
#include "first_paint.h"
#include "platform/forms/form_instance.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vostrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    auto& form = platform::FormInstance<vostrel::Form1>::show();
    new QuitAfterFirstPaint(&form);
    return app.exec();
}
