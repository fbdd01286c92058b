// Vostrel starts by loading and showing its main window. The command line takes what every Linux program
// answers, --help and --version, which print and exit before any window is made, and text files to open
// in the editor.

#include "app/main_window/main_window.h"
#include "app/main_window/open_files.h"
#include "platform/forms/form_instance.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTREL_VERSION));
}

void describeOptions(QCommandLineParser& options) {
    options.setApplicationDescription(
        QStringLiteral("A two-pane file manager: copy, move and delete files and folders, and write, find "
                       "and replace text in its editor."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Text files to open in the editor."),
                                  QStringLiteral("[FILE...]"));
}

// --help and --version are answered without a display, so they work over ssh and in a build log; the
// toolkit's own options are not known yet, so nothing else is judged here.
void answerHelpAndVersion(int argc, char** argv) {
    QCoreApplication console(argc, argv);
    nameApplication();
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
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vostrel.Vostrel"));
    // With the toolkit's options taken out, anything left that is not ours is an error (exit status 1).
    QCommandLineParser options;
    describeOptions(options);
    options.process(app);

    // The program ends when its main window is unloaded, not when its last window closes (the editor
    // may close while the main window stays).
    QApplication::setQuitOnLastWindowClosed(false);
    vostrel::Form1& mainWindow = platform::FormInstance<vostrel::Form1>::show();
    const QStringList files = options.positionalArguments();
    if (!files.isEmpty()) // once the main window is up, as if its user had opened them
        QMetaObject::invokeMethod(&app, [files, &mainWindow] { vostrel::openTextFiles(files, &mainWindow); },
                                  Qt::QueuedConnection);
    return app.exec();
}
