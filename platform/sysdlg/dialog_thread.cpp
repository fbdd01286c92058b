#include "platform/sysdlg/dialog_thread.h"

#include "platform/l10n/translations.h"
#include "platform/sysdlg/display_probe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>
#include <string>

namespace platform::sysdlg {

namespace {

// A host without the toolkit gets the dialogs in its user's language as the program does. The catalogs
// are found from this library: it sits beside the program in a build tree, and in a private folder of
// the library directory once installed, two levels below the prefix.
void installHostTranslations() {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void*>(&installHostTranslations), &self) || !self.dli_fname)
        return;
    const QString folder = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
    for (const QString& programFolder : {folder, folder + QStringLiteral("/../../bin")}) {
        const QString catalogs = catalogFolder(programFolder);
        if (QDir(catalogs).exists()) {
            installTranslations(wantedLanguages(LocaleEnvironment::current()), catalogs);
            return;
        }
    }
}

} // namespace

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
    static QApplication* application = [] {
        auto* made = new QApplication(argc, argv);
        installHostTranslations();
        return made;
    }();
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
