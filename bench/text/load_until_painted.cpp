// Loads a text file until it is shown and painted, either through RichTextBox::LoadFile ("box") or the
// way a plain QPlainTextEdit does it ("peer": read, decode, setPlainText). Prints the milliseconds from
// the start of the load to the end of the first paint; run it under /usr/bin/time for the peak memory.
#include "platform/text/rich_text_box.h"
#include "platform/bridge/error_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "box") != 0 && std::strcmp(argv[1], "peer") != 0)) {
        std::fprintf(stderr, "usage: %s box|peer FILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const bool box = std::strcmp(argv[1], "box") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    platform::RichTextBox richText;
    QPlainTextEdit plain;
    QWidget& shown = box ? static_cast<QWidget&>(richText) : plain;
    shown.resize(480, 320); // the editor's box, 7215 x 4815 twips

    QElapsedTimer timer;
    timer.start();
    if (box) {
        if (const platform::Result<void> loaded = richText.LoadFile(path); !loaded) {
            std::fprintf(stderr, "%s\n", qPrintable(platform::errorText(loaded.error())));
            return 1;
        }
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        plain.setPlainText(QString::fromUtf8(file.readAll()));
    }
    shown.show();
    shown.repaint();
    QApplication::processEvents();
    std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    return 0;
}
