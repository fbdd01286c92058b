// LoadFile: the file's text replaces the box's; loading and saving gives back the same bytes.
#include "platform/text/document_loader.h"
#include "platform/bridge/error_text.h"
#include "platform/text/rich_text_box.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

QByteArray everyByteButCarriageReturn() {
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r')
            bytes.append(static_cast<char>(byte));
    }
    return bytes;
}

struct RoundTrip {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
    LineBreakStyle lineBreaks;
    QString text; // as Text() reports it; null to skip the comparison
};

TEST(LoadFile, LoadingAndSavingGivesBackTheSameBytes) {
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
    };
    for (const RoundTrip& row : cases) {
        TempDir dir;
        const QString source = dir.createFile(QStringLiteral("source.txt"), row.bytes);
        RichTextBox box;
        ASSERT_TRUE(box.LoadFile(source).ok()) << row.name;
        EXPECT_EQ(box.encoding(), row.encoding) << row.name;
        EXPECT_EQ(box.lineBreaks(), row.lineBreaks) << row.name;
        if (!row.text.isNull() || row.bytes.isEmpty()) {
            EXPECT_EQ(box.Text(), row.text) << row.name;
        }
        EXPECT_EQ(box.isEmpty(), row.bytes.isEmpty()) << row.name;
        const QString copy = dir.path(QStringLiteral("copy.txt"));
        ASSERT_TRUE(box.SaveFile(copy).ok()) << row.name;
        EXPECT_EQ(contentOf(copy), row.bytes) << row.name;
    }
}

TEST(LoadFile, ChunksSplitNeitherCharactersNorLineBreaks) {
    // Large files are decoded a few MiB at a time; here the chunks are a few bytes, so that every kind
    // of split comes up: inside a character, between CR and LF, in a line longer than a chunk.
    const QByteArray cases[] = {
        "\xc3\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
        "abc\r\ndef\r\nghij\r\n\r\nklmnopqrstu\r\nv",
        "abcdefghijklmnopqrstuvwxyz\n\n\nend",
    };
    for (const QByteArray& bytes : cases) {
        for (qsizetype chunk = 1; chunk <= 9; ++chunk) {
            QPlainTextEdit edit;
            EXPECT_EQ(loadBytesIntoEditor(edit, bytes, chunk), TextEncoding::Utf8);
            const QString expected = QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
            EXPECT_EQ(edit.toPlainText(), expected) << bytes.toStdString() << " in chunks of " << chunk;
        }
    }
    QPlainTextEdit edit;
    EXPECT_EQ(loadBytesIntoEditor(edit, "abc\xc3\xa9\xc3", 2), TextEncoding::Latin1);
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("abcÃ©Ã"));
    EXPECT_EQ(edit.textCursor().position(), 0) << "the caret stands at the start after a load";
}

TEST(LoadFile, ReplacesTheTextAndTheUndoHistory) {
    TempDir dir;
    RichTextBox box;
    box.setText(QStringLiteral("typed text"));
    ASSERT_TRUE(box.LoadFile(dir.createFile(QStringLiteral("a.txt"), "from the file")).ok());
    EXPECT_EQ(box.Text(), QStringLiteral("from the file"));
    box.editor()->undo();
    EXPECT_EQ(box.Text(), QStringLiteral("from the file"));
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

    const Result<void> folder = box.LoadFile(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().code(), EISDIR);
    EXPECT_EQ(box.Text(), QStringLiteral("keep me"));
}

TEST(LoadFile, NewTextUsesLineFeeds) {
    RichTextBox box;
    box.setText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(box.Text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(box.lineBreaks(), LineBreakStyle::Lf);
}

} // namespace
