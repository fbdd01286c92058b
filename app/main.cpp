// Vostrel starts by loading and showing its main window. The command line takes only what every Linux
// program answers, --help and --version, which print and exit before any window is made.

#include "app/main_window/main_window.h"
#include "platform/forms/form_instance.h"
#include "platform/l10n/translations.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(main) }; // the translator's context of this file's texts
} // namespace

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTREL_VERSION));
}

void describeOptions(QCommandLineParser& options) {
    options.setApplicationDescription(
        Texts::tr("A two-pane file manager: copy, move and delete files and folders, "
                                            "and write, find and replace text in its editor."));
    options.addHelpOption();
    options.addVersionOption();
}

// --help and --version are answered without a display, so they work over ssh and in a build log; the
// toolkit's own options are not known yet, so nothing else is judged here.
void answerHelpAndVersion(int argc, char** argv) {
    QCoreApplication console(argc, argv);
    nameApplication();
    platform::installUserTranslations();
    QCommandLineParser options;
    describeOptions(options);
    options.parse(QCoreApplication::arguments());
    if (options.isSet(QStringLiteral("help")))
        options.showHelp(0);
    if (options.isSet(QStringLiteral("version")))
        options.showVersion();
}

} // namespace

int main(int argc, char** argv) {
    answerHelpAndVersion(argc, argv);

    QApplication app(argc, argv);
    nameApplication();
    platform::installUserTranslations();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vostrel.Vostrel"));
    // With the toolkit's options taken out, anything left that is not ours is an error (exit status 1).
    QCommandLineParser options;
    describeOptions(options);
    options.process(app);

    // The program ends when its main window is unloaded, not when its last window closes (the editor
    // may close while the main window stays).
    QApplication::setQuitOnLastWindowClosed(false);
    platform::FormInstance<vostrel::Form1>::show();
    return app.exec();
}
