// One row of the text benchmarks, for the rich-text box ("box") or a plain QPlainTextEdit ("plain"):
// the file is loaded and shown first (not timed), then the row's work is timed REPS times and the
// median printed in milliseconds. run_benchmarks.sh runs it in alternating rounds against its peers.
//   key        a key press inside the file's longest line until what it changed is painted
//   find       Find of "quetzalcoatl" (near the end) from the start, ignoring case
//   find-typed 20 Finds, then 200 characters typed about the text, then 20 Finds: prints both medians
//   save       saving the text over an existing file (with the flush before the rename)
//   qsavefile  the file's bytes written over an existing file with QSaveFile (the same durability)
// FILE "-" is an empty box.
#include "platform/bridge/error_text.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class Work>
std::vector<double> timed(int reps, const Work& work) {
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer timer;
        timer.start();
        work(i);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The number of the longest line (LF breaks).
int longestLine(const QByteArray& bytes) {
    qsizetype best = -1, start = 0;
    int index = 0, bestIndex = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            if (i - start > best) {
                best = i - start;
                bestIndex = index;
            }
            start = i + 1;
            ++index;
        }
    }
    return bestIndex;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s box|plain ROW FILE|- [REPS]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const bool box = std::strcmp(argv[1], "box") == 0;
    const QString row = QString::fromLatin1(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    const int reps = argc > 4 ? std::atoi(argv[4]) : 20;
    const QString target = QStringLiteral("/tmp/vostrel-bench-save-%1.txt").arg(QCoreApplication::applicationPid());

    QByteArray bytes;
    if (path != QLatin1String("-")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        bytes = file.readAll();
    }
    platform::RichTextBox richText;
    QPlainTextEdit plain;
    QWidget& shown = box ? static_cast<QWidget&>(richText) : plain;
    shown.resize(480, 320);
    if (box && !bytes.isEmpty()) {
        if (!richText.LoadFile(path))
            return 1;
    } else if (!box) {
        plain.setPlainText(QString::fromUtf8(bytes));
    }
    shown.show();
    (void)QTest::qWaitForWindowExposed(&shown);
    shown.repaint();
    QWidget* typing = box ? static_cast<QWidget*>(richText.editor()) : &plain;
    QWidget* surface = box ? richText.editor()->viewport() : plain.viewport();

    std::vector<double> ms;
    if (row == QLatin1String("key")) {
        const int line = bytes.isEmpty() ? 0 : longestLine(bytes);
        if (box) {
            const platform::text::TextModel& model = richText.model();
            const std::uint64_t at = model.lineStart(std::uint64_t(line)) + model.lineLength(std::uint64_t(line)) / 2;
            richText.editor()->setSelection(at, at);
        } else {
            const QTextBlock block = plain.document()->findBlockByNumber(line);
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + block.length() / 2);
            plain.setTextCursor(cursor);
        }
        typing->setFocus();
        surface->repaint();
        QApplication::processEvents();
        // Until what the key changed is painted: the update it asked for, and nothing else.
        ms = timed(reps, [&](int) {
            QTest::keyClick(typing, Qt::Key_A);
            QApplication::processEvents();
        });
    } else if (row == QLatin1String("find") || row == QLatin1String("find-typed")) {
        auto find = [&](int) {
            if (box) {
                richText.editor()->setSelection(0, 0);
                if (richText.Find(QStringLiteral("quetzalcoatl")) < 0)
                    std::abort();
            } else if (plain.document()->find(QStringLiteral("quetzalcoatl")).isNull()) {
                std::abort();
            }
        };
        ms = timed(reps, find);
        if (row == QLatin1String("find-typed")) {
            const double before = median(ms);
            for (int i = 0; i < 200; ++i) { // scattered over the text, as edits are
                const std::uint64_t at = std::uint64_t(bytes.size()) / 200 * std::uint64_t(i);
                richText.editor()->setSelection(at, at);
                QTest::keyClick(typing, Qt::Key_Z);
            }
            ms = timed(reps, find);
            std::printf("%.3f ", before);
        }
    } else if (row == QLatin1String("save")) {
        QFile::remove(target);
        QFile(target).open(QIODevice::WriteOnly); // an old file to replace
        ms = timed(reps, [&](int) {
            if (box) {
                if (!richText.SaveFile(target))
                    std::abort();
            } else {
                QSaveFile file(target);
                if (!file.open(QIODevice::WriteOnly) || file.write(plain.toPlainText().toUtf8()) < 0 || !file.commit())
                    std::abort();
            }
        });
    } else if (row == QLatin1String("qsavefile")) {
        QFile(target).open(QIODevice::WriteOnly);
        ms = timed(reps, [&](int) {
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                std::abort();
        });
    } else {
        std::fprintf(stderr, "unknown row %s\n", argv[2]);
        return 2;
    }
    QFile::remove(target);
    std::printf("%.3f\n", median(ms));
    return 0;
}
