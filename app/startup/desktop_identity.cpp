#include "app/startup/desktop_identity.h"

#include <QApplication>
#include <QIcon>

namespace vostrel {

void presentToDesktop() {
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vostrel.Vostrel"));
    // The installed theme's icon where the desktop has one, else the same pictures built into the
    // program, so that a window has its icon in a built tree and under a bare X server too.
    QIcon builtIn;
    for (const char* size : {"48", "128"})
        builtIn.addFile(QStringLiteral(":/icons/icon-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vostrel.Vostrel"), builtIn));
}

} // namespace vostrel
