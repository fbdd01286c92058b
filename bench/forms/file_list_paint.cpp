// Opens one folder in a file list of the main window's size and ends once the complete list has been
// painted. Prints the time from assigning the path to the end of that paint, in milliseconds, to stderr.
//
//   bench_file_list_paint FOLDER

#include "platform/forms/file_list.h"
#include "platform/bridge/error_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_clock.isValid() && !m_done) {
            m_done = true;
            QTimer::singleShot(0, [this] {
                std::fprintf(stderr, "listed and painted in %.1f ms\n", m_clock.nsecsElapsed() / 1e6);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
    bool m_done = false;
};

} // namespace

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
    PaintWatch watch(clock);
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
