// The search and the save read the document's piece table in place, joining pieces that lie one after
// the other in its buffer. After loads in small chunks and edits (inserts, deletes, undo, redo) their
// results must equal those of the plain text: a naive search over Text() and encodeText() of Text().
#include "platform/text/document_file.h"
#include "platform/text/document_loader.h"
#include "platform/text/text_encoder.h"
#include "platform/text/text_file.h"
#include "platform/text/text_search.h"

#include "support/temp_dir.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform;
using testing_support::TempDir;

namespace {

QString withLineBreaks(QString text, LineBreakStyle style) {
    const QString lineBreak = style == LineBreakStyle::CrLf ? QStringLiteral("\r\n")
                              : style == LineBreakStyle::Cr ? QStringLiteral("\r")
                                                            : QStringLiteral("\n");
    return text.replace(QChar::ParagraphSeparator, lineBreak);
}

// The oracle, written apart from the search under test: a scan of the plain text, code unit by code
// unit (as positions count), comparing each unit's simple case folding, every line break (of the text
// and of the word) as one "\n".
std::int64_t naiveFind(const QString& text, QString word, std::int64_t from) {
    word.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (word.isEmpty())
        return -1;
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        qsizetype matched = 0;
        while (matched < word.size() && text[at + matched].toCaseFolded() == word[matched].toCaseFolded())
            ++matched;
        if (matched == word.size())
            return at;
    }
    return -1;
}

using Edit = std::function<void(QTextDocument&)>;

void insertAt(QTextDocument& document, int position, const QString& text) {
    QTextCursor cursor(&document);
    cursor.setPosition(std::min(position, document.characterCount() - 1));
    cursor.insertText(text);
}

void removeBetween(QTextDocument& document, int from, int to) {
    QTextCursor cursor(&document);
    const int last = document.characterCount() - 1;
    cursor.setPosition(std::min(from, last));
    cursor.setPosition(std::min(to, last), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

struct EditCase {
    const char* name;
    Edit edit;
};

const EditCase kEdits[] = {
    {"as loaded", [](QTextDocument&) {}},
    {"insert with line breaks in the middle",
     [](QTextDocument& d) { insertAt(d, 8, QStringLiteral("XY\nab\r\ncd\rEF")); }},
    {"delete across line breaks", [](QTextDocument& d) { removeBetween(d, 5, 17); }},
    {"insert at the start, undone",
     [](QTextDocument& d) {
         insertAt(d, 0, QStringLiteral("new\nstart "));
         d.undo();
     }},
    {"delete, undone and redone",
     [](QTextDocument& d) {
         removeBetween(d, 3, 12);
         d.undo();
         d.redo();
     }},
    {"typed a character at a time",
     [](QTextDocument& d) {
         for (int position : {1, 4, 9, 10, 11, 20, 33})
             insertAt(d, position, QStringLiteral("q"));
     }},
    {"line separator and euro sign",
     [](QTextDocument& d) { insertAt(d, 6, QString(QChar::LineSeparator) + QStringLiteral("€")); }},
    {"everything replaced, undone",
     [](QTextDocument& d) {
         removeBetween(d, 0, d.characterCount());
         insertAt(d, 0, QStringLiteral("new\ntext"));
         d.undo();
         d.undo();
     }},
    {"emptied", [](QTextDocument& d) { removeBetween(d, 0, d.characterCount()); }},
};

struct LoadCase {
    const char* name;
    QByteArray bytes;
    qsizetype chunkBytes;
};

const LoadCase kLoads[] = {
    {"UTF-8 in chunks of 3", "Alpha beta\nGamma DELTA\r\nepsilon\n\nzeta \xc3\x89ta theta\n", 3},
    {"UTF-8 in chunks of 7", "Alpha beta\nGamma DELTA\r\nepsilon\n\nzeta \xc3\x89ta theta\n", 7},
    {"UTF-8 in one chunk", "Alpha beta\nGamma DELTA\r\nepsilon\n\nzeta \xc3\x89ta theta\n", kLoadChunkBytes},
    {"CR line breaks", "one\rtwo\r\rthree four five six seven eight nine\r", 5},
    {"surrogate pairs",
     "a\xf0\x9f\x98\x80"
     "b\n\xf0\x9f\x98\x80\xf0\x9f\x98\x80 Quetzalcoatl\n",
     4},
    {"Latin-1", "caf\xe9 \xff\nNa\xefve r\xe9sum\xe9\n\xb5 end", 6},
};

// Every load, then every edit, each on a fresh editor.
void forEachEditedDocument(const std::function<void(const QTextDocument&, const std::string&)>& check) {
    for (const LoadCase& load : kLoads) {
        for (const EditCase& edit : kEdits) {
            QPlainTextEdit editor;
            loadBytesIntoEditor(editor, load.bytes, load.chunkBytes);
            edit.edit(*editor.document());
            check(*editor.document(), std::string(load.name) + ", " + edit.name);
        }
    }
}

TEST(EditedDocument, FindEqualsANaiveSearchOfTheText) {
    forEachEditedDocument([](const QTextDocument& document, const std::string& name) {
        const QString text = withLineBreaks(document.toRawText(), LineBreakStyle::Lf);
        QStringList words = {QStringLiteral("ALPHA"),        QStringLiteral("a\nG"), QStringLiteral("e\r\n"),
                             QStringLiteral("quetzalcoatl"), QStringLiteral("\n\n"), QStringLiteral("ÉTA")};
        for (qsizetype start = 0; start + 3 <= text.size(); start += 4)
            words.append(text.mid(start, 1 + start % 3).toUpper()); // across pieces and line breaks
        for (const QString& word : words) {
            for (std::int64_t from = 0; from <= text.size(); ++from) {
                const TextRange found = findIgnoringCase(document, word, from);
                ASSERT_EQ(found.start, naiveFind(text, word, from))
                    << name << ": \"" << word.toStdString() << "\" from " << from;
            }
        }
    });
}

TEST(EditedDocument, SavingWritesTheTextInEveryStyleAndEncoding) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("saved.txt"));
    forEachEditedDocument([&](const QTextDocument& document, const std::string& name) {
        for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Latin1}) {
            for (LineBreakStyle style : {LineBreakStyle::Lf, LineBreakStyle::CrLf, LineBreakStyle::Cr}) {
                ASSERT_TRUE(writeDocumentFile(path, document, encoding, style).ok()) << name;
                EXPECT_EQ(readFileBytes(path).value(),
                          encodeText(withLineBreaks(document.toRawText(), style), encoding))
                    << name << ", encoding " << int(encoding) << ", line breaks " << int(style);
            }
        }
    });
}

TEST(EditedDocument, TheEncoderMatchesEncodeTextHoweverTheTextIsCut) {
    // Random text of every kind of character (line breaks of each spelling, surrogate pairs and lone
    // surrogates), cut into random pieces, so that the sixteen-unit runs meet each at every offset.
    const char16_t alphabet[] = {u'a',   u'Z',  u' ', u'\t', u'\n', u'\r',  QChar::ParagraphSeparator,
                                 0x7f,   0x80,  0xe9, 0xff,  0x100, 0x20ac, 0xd83d,
                                 0xde00, 0xfffd};
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int length = random.bounded(300);
        for (int i = 0; i < length; ++i) {
            // Mostly plain letters, as real text is.
            text.append(QChar(random.bounded(4) != 0 ? char16_t(u'a' + random.bounded(26))
                                                     : alphabet[random.bounded(int(std::size(alphabet)))]));
        }
        for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Latin1}) {
            if (encoding == TextEncoding::Latin1 && !fitsLatin1AsDocumentText(text))
                continue;
            for (LineBreakStyle style : {LineBreakStyle::Lf, LineBreakStyle::CrLf, LineBreakStyle::Cr}) {
                QString reference = text;
                reference.replace(QLatin1Char('\r'), QChar::ParagraphSeparator)
                    .replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
                const QByteArray expected = encodeText(withLineBreaks(reference, style), encoding);

                TextEncoder encoder(encoding, style);
                const auto buffer =
                    std::make_unique<char[]>(std::size_t(TextEncoder::maxBytesFor(text.size())));
                char* out = buffer.get();
                for (qsizetype offset = 0; offset < text.size();) {
                    const qsizetype piece = std::min<qsizetype>(1 + random.bounded(40), text.size() - offset);
                    out = encoder.encode(QStringView(text).sliced(offset, piece), out);
                    offset += piece;
                }
                out = encoder.finish(out);
                ASSERT_EQ(QByteArray(buffer.get(), out - buffer.get()), expected)
                    << "round " << round << ", encoding " << int(encoding) << ", line breaks " << int(style);
            }
        }
    }
}

} // namespace
