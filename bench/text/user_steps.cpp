// The steps a user takes on a large text, one process, for their peak memory and (Find) their time:
//   user_steps find FILE WORD     loads FILE into the box and finds WORD (ignoring case) from the start;
//                                 exits 0 when found. Timed as a whole process against grep -i -m1.
//   user_steps steps FILE WORD    loads FILE, shows it, then "Copy To Clipboard" (the editor's own two
//                                 calls), another program pasting it (xclip -o, needs an X display),
//                                 Find of WORD and replacing the match; after each step prints its name,
//                                 its milliseconds and the process's peak resident memory so far (KiB).
//   user_steps save FILE N        loads FILE, types N characters in its middle, then saves it over
//                                 itself; prints the load's and the save's milliseconds and the peak.
//   user_steps end FILE           loads FILE, shows it, then goes to its end (Ctrl+End) and repaints;
//                                 prints the milliseconds of each and the peak.
//   user_steps index FILE         the same, then waits until the whole text is read (a file shown from
//                                 its head), goes to the start and to the end again and repaints;
//                                 prints the milliseconds of each step and the peak.
#include "platform/bridge/error_text.h"
#include "platform/clipboard/clipboard.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void report(const char* step, QElapsedTimer& timer) {
    std::printf("%s %lld ms, peak %ld KiB\n", step, static_cast<long long>(timer.restart()), peakKiB());
    std::fflush(stdout);
}

// Another program reads the clipboard while this one serves it; returns the bytes it got.
qint64 pastedByAnotherProgram() {
    QProcess xclip;
    qint64 got = 0;
    QObject::connect(&xclip, &QProcess::readyReadStandardOutput, [&] { got += xclip.readAllStandardOutput().size(); });
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    loop.exec();
    return got;
}

} // namespace

int main(int argc, char** argv) {
    const bool known = std::strcmp(argv[1], "find") == 0 || std::strcmp(argv[1], "steps") == 0 ||
                       std::strcmp(argv[1], "save") == 0 || std::strcmp(argv[1], "end") == 0 ||
                       std::strcmp(argv[1], "index") == 0;
    const bool toEnd = known && (std::strcmp(argv[1], "end") == 0 || std::strcmp(argv[1], "index") == 0);
    if (argc < 3 || !known || (!toEnd && argc != 4)) {
        std::fprintf(stderr, "usage: %s find|steps FILE WORD, save FILE N, end|index FILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const bool steps = std::strcmp(argv[1], "steps") == 0;
    const QString word = QString::fromLocal8Bit(argv[3]);
    platform::RichTextBox box;
    box.resize(480, 320);
    QElapsedTimer timer;
    timer.start();
    if (const platform::Result<void> loaded = box.LoadFile(QString::fromLocal8Bit(argv[2])); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(platform::errorText(loaded.error())));
        return 1;
    }
    if (std::strcmp(argv[1], "save") == 0) {
        report("load", timer);
        // The middle of the whole text: a large file's rest is still being read in the background, and
        // its length counts only what has been read so far.
        box.completeText();
        const std::uint64_t middle = box.model().characterStart(box.model().length() / 2);
        box.editor()->setSelection(middle, middle);
        for (int typed = std::atoi(argv[3]); typed > 0; --typed)
            box.setSelText(QStringLiteral("x"));
        timer.restart();
        if (const platform::Result<void> saved = box.SaveFile(QString::fromLocal8Bit(argv[2])); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(platform::errorText(saved.error())));
            return 1;
        }
        report("save", timer);
        return 0;
    }
    if (toEnd) {
        box.show();
        box.repaint();
        report("load", timer);
        box.editor()->setFocus();
        const auto press = [&](Qt::Key key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
            QApplication::sendEvent(box.editor(), &event);
            box.editor()->viewport()->repaint();
        };
        press(Qt::Key_End);
        report("ctrl-end", timer);
        if (std::strcmp(argv[1], "index") != 0)
            return 0;
        while (!box.model().complete())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        report("indexed", timer);
        press(Qt::Key_Home);
        timer.restart();
        press(Qt::Key_End);
        report("ctrl-end-indexed", timer);
        return 0;
    }
    if (!steps)
        return box.Find(word) >= 0 ? 0 : 1;

    box.show();
    box.repaint();
    report("load", timer);
    (void)platform::Clipboard::Clear();
    if (!platform::Clipboard::SetText(box.deferredText()).ok())
        return 1;
    report("copy-to-clipboard", timer);
    const qint64 pasted = pastedByAnotherProgram();
    std::printf("(pasted %lld bytes)\n", static_cast<long long>(pasted));
    report("pasted-by-xclip", timer);
    if (box.Find(word) < 0)
        return 1;
    report("find", timer);
    box.setSelText(QStringLiteral("replaced"));
    box.repaint();
    report("replace", timer);
    return 0;
}
