// A message that names paths keeps each path on one line while it fits, still wraps a path that could
// never fit, and reads as the text it was given.

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/path_wrapping.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

using platform::keepPathsWhole;
using platform::wordJoiner;

namespace {

// The lines `text` takes when wrapped at `width` in `font`, without the joiners.
QStringList wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).remove(wordJoiner).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

TEST(PathWrapping, PathsThatFitAreKeptWholeOthersStillWrap) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString path = QStringLiteral("/home/ann/projects/2026-reports/summary-final.txt");
    const int pathWidth = metrics.horizontalAdvance(path);
    const struct {
        const char* name;
        QString text;
        int maxWidth;
        bool joined;
    } cases[] = {
        {"path that fits", QStringLiteral("Copyed ") + path, pathWidth, true},
        {"path wider than the screen", QStringLiteral("Copyed ") + path, pathWidth - 1, false},
        {"no path", QStringLiteral("The drive is not ready - try again"), 10000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = keepPathsWhole(c.text, metrics, c.maxWidth);
        EXPECT_EQ(QString(shown).remove(wordJoiner), c.text);
        EXPECT_EQ(shown.contains(wordJoiner), c.joined);
    }

    // Wrapped narrower than the whole message, the plain text breaks inside the path; the shown text
    // breaks only at the space, whatever the width between the path's and the message's.
    const QString message = QStringLiteral("Could not copy ") + path + QStringLiteral(" now");
    const QString shown = keepPathsWhole(message, metrics, pathWidth);
    for (int width :
         {pathWidth + 2, pathWidth + metrics.horizontalAdvance(QStringLiteral("Could not ")) + 4}) {
        SCOPED_TRACE(width);
        const QStringList lines = wrappedLines(shown, font, width);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.contains(path);
        })) << lines.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(wrappedLines(message, font, pathWidth - 20).contains(path));
    EXPECT_FALSE(
        wrappedLines(keepPathsWhole(message, metrics, pathWidth - 20), font, pathWidth - 20).contains(path))
        << "a path too wide for the screen still wraps";
}

TEST(PathWrapping, TheBoxReadsAsTheTextGiven) {
    const QString prompt = QStringLiteral("Copyed /tmp/some/folder/file.txt");
    QString label, accessible;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(text, nullptr);
        label = text->text();
        accessible = text->accessibleName();
        box->accept();
    });
    // Nothing in the test may hang on a modal the timer did not reach.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(5000);
    platform::MsgBox(prompt);

    EXPECT_TRUE(label.contains(wordJoiner));
    EXPECT_EQ(QString(label).remove(wordJoiner), prompt);
    EXPECT_EQ(accessible, prompt);
}
