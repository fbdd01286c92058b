// Vostrel starts by loading and showing its main window. What needs no window (--help, --version, a
// wrong option, no graphical session) is answered before the toolkit's window system is started.

#include "app/main_window/main_window.h"
#include "app/main_window/open_files.h"
#include "app/startup/command_line.h"
#include "app/startup/desktop_identity.h"
#include "app/startup/termination.h"
#include "app/startup/warm_up.h"
#include "platform/forms/form_instance.h"
#include "platform/l10n/translations.h"
#include "platform/sysdlg/display_probe.h"
#include "platform/sysdlg/file_chooser.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    const vostrel::StartRequest request = vostrel::answerBeforeWindows(argc, argv);
    if (request.answered)
        return *request.answered;

    int status = 0;
    {
        const vostrel::WarmUp warmUp;
        QApplication app(argc, argv);
        platform::sysdlg::letGoOfDisplayCheck();
        vostrel::nameApplication();
        platform::installUserTranslations();
        vostrel::presentToDesktop();
        const QStringList& files = request.files;
        vostrel::endOnTerminationSignals();

        // The program ends when its main window is unloaded, not when its last window closes (the editor
        // may close while the main window stays).
        QApplication::setQuitOnLastWindowClosed(false);
        vostrel::Form1& mainWindow = platform::FormInstance<vostrel::Form1>::show();
        if (!files.isEmpty()) // once the main window is up, as if its user had opened them
            QMetaObject::invokeMethod(
                &app, [files, &mainWindow] { vostrel::openTextFiles(files, &mainWindow); },
                Qt::QueuedConnection);
        // Started on its own, the program readies its first file dialog once its window is painted and
        // the user has not yet begun; started on files, it leaves the editor's start alone.
        if (files.isEmpty())
            QTimer::singleShot(500, &app, &platform::sysdlg::prepareFirstFileChooser);
        status = app.exec();
    }
    return vostrel::finalStatus(status);
}
