// Opens one folder in a file list of the main window's size and ends once the complete list has been
// painted. Prints the time from assigning the path to the end of that paint, in milliseconds, to stderr.
//
//   bench_file_list_paint FOLDER

#include "first_paint.h"

#include "platform/bridge/error_text.h"
#include "platform/forms/file_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    platform::FileList list;
    list.resize(169, 110);
    list.show();
    QElapsedTimer clock;
    PaintClock watch(
        clock, "listed and painted", [](QObject*) { return true; }, [] { QCoreApplication::exit(0); });
    list.viewport()->installEventFilter(&watch);
    QTimer::singleShot(0, [&] {
        clock.start();
        if (auto listed = list.setPath(folder); !listed) {
            std::fprintf(stderr, "%s\n", qPrintable(platform::errorText(listed.error())));
            QCoreApplication::exit(1);
        }
    });
    return app.exec();
}
