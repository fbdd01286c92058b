// LoadFile: the file's text replaces the box's; loading and saving gives back the same bytes.
#include "platform/bridge/error_text.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include "support/temp_dir.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

// Gives the 255 byte values other than 13 in rising order, so the one line break among them is the
// LF at 10. After 0x7f comes 0x80, a continuation byte where a character must start. That is not
// valid UTF-8, so the row that loads these bytes expects Latin-1.
QByteArray everyByteButCarriageReturn() {
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r')
            bytes.append(static_cast<char>(byte));
    }
    return bytes;
}

// Lines that run over the 16 KiB pieces a file is loaded in, with a CR LF and a two-byte character
// on a piece's edge.
QByteArray acrossPieces() {
    // The x's fill bytes 0 to 65534, so the CR is byte 65535 and the LF byte 65536, which is 4 *
    // 16384. The y's run from 65537 to 131070, so 0xc3 is byte 131071 and 0xa9 byte 131072, which
    // is 8 * 16384. Changing either count moves its pair off the edge.
    QByteArray bytes(65535, 'x');
    bytes += "\r\n";
    bytes += QByteArray(65534, 'y') + "\xc3\xa9" + "end";
    return bytes;
}

QByteArray oneMiBLine() {
    QByteArray bytes;
    // Each round adds 7 bytes, and 7 does not divide 16384, so the piece edges fall at changing
    // places in the word. The edge at 49152 = 7 * 7021 + 5 parts the two bytes of an é, whose
    // first byte is at offset 4 of its round.
    for (int i = 0; bytes.size() < 1024 * 1024; ++i)
        bytes += "word\xc3\xa9 ";
    return bytes + "\n";
}

struct RoundTrip {
    const char* name;
    // A plain literal converts only up to its first NUL, so the row with NULs has to pass its
    // length of 5.
    QByteArray bytes;
    TextEncoding encoding;
    LineBreakStyle lineBreaks;
    QString text; // as Text() reports it; null to skip the comparison
};

TEST(LoadFile, LoadingAndSavingGivesBackTheSameBytes) {
    // Some literals are cut in two after a hex escape because the next letter, such as b or c, is
    // itself a hex digit and would be read as part of the escape.
    const RoundTrip cases[] = {
        {"UTF-8", "caf\xc3\xa9 \xe2\x82\xac\nline two\n", TextEncoding::Utf8, LineBreakStyle::Lf,
         QString::fromUtf8("café €\nline two\n")},
        {"UTF-8 with byte order mark", "\xef\xbb\xbfmarked", TextEncoding::Utf8, LineBreakStyle::Lf,
         QChar(0xfeff) + QStringLiteral("marked")},
        {"no-break space stays", "a\xc2\xa0" "b", TextEncoding::Utf8, LineBreakStyle::Lf, QString::fromUtf8("a\xc2\xa0" "b")},
        {"Latin-1, every byte", everyByteButCarriageReturn(), TextEncoding::Latin1, LineBreakStyle::Lf, {}},
        {"Latin-1 word", "caf\xe9\n", TextEncoding::Latin1, LineBreakStyle::Lf, QString::fromUtf8("café\n")},
        {"UTF-8 cut off at the end", "abc\xc3", TextEncoding::Latin1, LineBreakStyle::Lf, QString::fromUtf8("abcÃ")},
        {"CRLF", "one\r\ntwo\r\n\r\n", TextEncoding::Utf8, LineBreakStyle::CrLf, QStringLiteral("one\r\ntwo\r\n\r\n")},
        {"CR", "one\rtwo", TextEncoding::Utf8, LineBreakStyle::Cr, QStringLiteral("one\rtwo")},
        {"empty", "", TextEncoding::Utf8, LineBreakStyle::Lf, QString()},
        {"mixed line breaks", "a\r\nb\nc\rd\r\n", TextEncoding::Utf8, LineBreakStyle::CrLf,
         QStringLiteral("a\r\nb\nc\rd\r\n")},
        {"lone CR at the end, no final LF", "one\ntwo\r", TextEncoding::Utf8, LineBreakStyle::Lf,
         QStringLiteral("one\ntwo\r")},
        {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", TextEncoding::Utf8, LineBreakStyle::Lf,
         QString::fromUtf16(u"a\u2028b\u2029c")},
        {"noncharacter", "\xef\xb7\x90", TextEncoding::Utf8, LineBreakStyle::Lf, QString(QChar(0xfdd0))},
        {"NULs", QByteArray("a\0\0b\n", 5), TextEncoding::Utf8, LineBreakStyle::Lf, QString::fromUtf16(u"a\0\0b\n", 5)},
        {"invalid UTF-8 with CR LF", "caf\xe9\r\n\xff", TextEncoding::Latin1, LineBreakStyle::CrLf,
         QString::fromUtf8("café\r\nÿ")},
        {"lines across the pieces of a load", acrossPieces(), TextEncoding::Utf8, LineBreakStyle::CrLf,
         QString::fromUtf8(acrossPieces())},
        {"a 1 MiB line", oneMiBLine(), TextEncoding::Utf8, LineBreakStyle::Lf, QString::fromUtf8(oneMiBLine())},
    };
    for (const RoundTrip& row : cases) {
        TempDir dir;
        const QString source = dir.createFile(QStringLiteral("source.txt"), row.bytes);
        RichTextBox box;
        ASSERT_TRUE(box.LoadFile(source).ok()) << row.name;
        EXPECT_EQ(box.encoding(), row.encoding) << row.name;
        EXPECT_EQ(box.lineBreaks(), row.lineBreaks) << row.name;
        // A null text marks a row whose text is not compared, as for the Latin-1 row of every
        // byte. The empty file's text is null as well but is still compared, which the second
        // condition brings about.
        if (!row.text.isNull() || row.bytes.isEmpty()) {
            EXPECT_EQ(box.Text(), row.text) << row.name;
        }
        EXPECT_EQ(box.isEmpty(), row.bytes.isEmpty()) << row.name;
        // What the clipboard is given makes the same text, for this program and (as UTF-8) for others.
        const Clipboard::DeferredText later = box.deferredText();
        EXPECT_EQ(later.text(), box.Text()) << row.name;
        EXPECT_EQ(later.utf8(), box.Text().toUtf8()) << row.name;
        const QString copy = dir.path(QStringLiteral("copy.txt"));
        // Nothing is edited between load and save, and the copy is compared with the row's own
        // bytes, not with the source file, so a load that changed its source could not hide a
        // difference.
        ASSERT_TRUE(box.SaveFile(copy).ok()) << row.name;
        EXPECT_EQ(contentOf(copy), row.bytes) << row.name;
    }
}

TEST(LoadFile, ReplacesTheTextAndTheUndoHistory) {
    TempDir dir;
    RichTextBox box;
    box.setText(QStringLiteral("typed text"));
    ASSERT_TRUE(box.LoadFile(dir.createFile(QStringLiteral("a.txt"), "from the file")).ok());
    EXPECT_EQ(box.Text(), QStringLiteral("from the file"));
    // The undo must find nothing to take back: if the load had kept the history, "typed text"
    // would return here.
    box.editor()->undo();
    EXPECT_EQ(box.editor()->position(), 0u) << "the caret stands at the start after a load";
    EXPECT_EQ(box.Text(), QStringLiteral("from the file"));
}

// The clipboard holds pieces of the document, not its text: later edits, and another file loaded in its
// place, must leave what was copied as it was.
TEST(LoadFile, TextTakenForTheClipboardStaysAsItWasThroughEditsAndTheNextLoad) {
    TempDir dir;
    RichTextBox box;
    ASSERT_TRUE(box.LoadFile(dir.createFile(QStringLiteral("a.txt"), acrossPieces())).ok());
    box.editor()->setSelection(3, 3);
    box.setSelText(QStringLiteral("typed \u00e9"));
    // The text is read out in full now, after the typing, so the later comparison covers both
    // loaded and typed stretches.
    const QString before = box.Text();
    const Clipboard::DeferredText whole = box.deferredText();

    box.editor()->setSelection(0, 10);
    box.setSelText(QString());
    ASSERT_TRUE(box.LoadFile(dir.createFile(QStringLiteral("b.txt"), "another file")).ok());
    // The deferred text is asked for only here, when the box already holds the second document, so
    // the pieces it refers to must outlive the first one.
    EXPECT_EQ(whole.text(), before);
    EXPECT_EQ(whole.utf8(), before.toUtf8());
}

// The windows are served while a file loads: what was waiting (a repaint, here a timer) runs during the
// load, under a busy cursor that goes when the load is over.
TEST(LoadFile, TheWindowsAreServedUnderABusyCursorWhileAFileLoads) {
    TempDir dir;
    const QString path = dir.createFile(QStringLiteral("large.txt"), QByteArray(40 << 20, 'x'));
    RichTextBox box;
    std::optional<Qt::CursorShape> cursorMeanwhile;
    // The test runs no event loop of its own, so this timer can fire before the checks only if
    // LoadFile handles events itself.
    QTimer::singleShot(0, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // Without an override cursor the arrow is recorded, so a load that serves events but shows
        // no busy cursor fails the check too.
        cursorMeanwhile = cursor ? cursor->shape() : Qt::ArrowCursor;
    });
    ASSERT_TRUE(box.LoadFile(path).ok());
    // An optional that is still empty also differs from WaitCursor, so this one check covers a
    // timer that never ran.
    EXPECT_EQ(cursorMeanwhile, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(box.model().length(), std::uint64_t(40 << 20));
}

TEST(LoadFile, FailureNamesTheFileAndLeavesTheTextAsItWas) {
    TempDir dir;
    RichTextBox box;
    box.setText(QStringLiteral("keep me"));
    const QString missing = dir.path(QStringLiteral("missing.txt"));
    const Result<void> result = box.LoadFile(missing);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ENOENT);
    EXPECT_TRUE(platform::errorText(result.error()).contains(missing)) << platform::errorText(result.error()).toStdString();

    // path() without a name is the directory itself: it exists, so the error must be EISDIR and
    // not ENOENT as above.
    const Result<void> folder = box.LoadFile(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().code(), EISDIR);
    // Checked once after both failed loads, so neither of them may have touched the text.
    EXPECT_EQ(box.Text(), QStringLiteral("keep me"));
}

TEST(LoadFile, NewTextUsesLineFeeds) {
    RichTextBox box;
    box.setText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(box.Text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(box.lineBreaks(), LineBreakStyle::Lf);
}

} // namespace
