// Shows the open dialog on one folder, as "&Open File" asks for it (the one filter "*.txt"), and ends
// once the dialog's list has been painted. Prints the time from the call to the end of that paint, in
// milliseconds, to stderr. As in the program, the dialog's owner is a window already on the screen when
// it is asked for, its caption drawn in the program's font (the file list it is compared with is made
// and shown before its clock starts, too).
//
//   bench_open_dialog_paint FOLDER

#include "first_paint.h"

#include "platform/forms/form_font.h"
#include "platform/sysdlg/file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    static const char filter[] = "Text Files Only \0 *.txt\0";
    std::string file(3 * 261, '\0');
    std::string title = "Vosterl";
    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrFile = file.data();
    record.nMaxFile = 261;
    record.lpstrInitialDir = folder.c_str();
    record.lpstrTitle = title.c_str();
    record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    QWidget owner;
    platform::useFormFont(&owner);
    owner.resize(400, 300);
    (new QPushButton(QStringLiteral("&Open File"), &owner))->move(20, 20);
    owner.show();
    record.hwndOwner = reinterpret_cast<HWND>(&owner);

    QElapsedTimer clock;
    // The dialog's list: the viewport of the view named "fileListView".
    PaintClock watch(
        clock, "dialog listed and painted",
        [](QObject* object) {
            return object->parent() && object->parent()->objectName() == QLatin1String("fileListView");
        },
        [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
    app.installEventFilter(&watch);
    // Once the owner has been painted.
    QTimer::singleShot(50, [&] {
        clock.start();
        GetOpenFileNameA(&record);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
