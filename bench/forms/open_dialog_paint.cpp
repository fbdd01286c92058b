// Shows the open dialog on one folder, as "&Open File" asks for it (the one filter "*.txt"), and ends
// once the dialog's list has been painted. Prints the time from the call to the end of that paint, in
// milliseconds, to stderr.
//
//   bench_open_dialog_paint FOLDER

#include "first_paint.h"

#include "platform/sysdlg/file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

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
    QTimer::singleShot(0, [&] {
        clock.start();
        GetOpenFileNameA(&record);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
