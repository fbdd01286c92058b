// The document search, without a window.
#include "platform/text/text_search.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using platform::findIgnoringCase;

namespace {

struct SearchCase {
    const char* name;
    QString text;
    QString word;
    std::int64_t from;
    std::int64_t expected;
};

TEST(TextSearch, FindsIgnoringCaseInsideWordsFromAPosition) {
    const SearchCase cases[] = {
        {"small letters find capitals", "One TWO three", "two", 0, 4},
        {"capitals find small letters", "one two three", "THREE", 0, 8},
        {"inside a longer word", "understanding", "stand", 0, 5},
        {"accented letters fold", "CAFÉ au lait", "café", 0, 0},
        {"Kelvin sign folds to k", QString::fromUtf16(u"\u212Aelvin"), "kelvin", 0, 0},
        {"the search starts at from", "abc abc abc", "abc", 1, 4},
        {"a match at from counts", "abc abc abc", "abc", 4, 4},
        {"no wrap-around", "abc abc", "abc", 5, -1},
        {"absent word", "abc", "abd", 0, -1},
        {"empty word finds nothing", "abc", "", 0, -1},
        {"word longer than text", "ab", "abc", 0, -1},
        {"line break in the word, LF", "one\ntwo", "e\nt", 0, 2},
        {"line break in the word, CRLF", "one\ntwo", "e\r\nt", 0, 2},
        {"no match on the closing separator", "one", "e\n", 0, -1},
        {"no-break space is its own character", QString::fromUtf16(u"a\u00A0b a b"), "a b", 0, 4},
    };
    for (const SearchCase& row : cases) {
        QTextDocument document;
        document.setPlainText(row.text);
        EXPECT_EQ(findIgnoringCase(document, row.word, row.from).start, row.expected) << row.name;
    }
}

TEST(TextSearch, AMatchSpansTheWordsLengthInDocumentCharacters) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(findIgnoringCase(document, u"NE", 0).length, 2);
    EXPECT_EQ(findIgnoringCase(document, u"e\r\nt", 0).length, 3); // a line break is one character
}

TEST(TextSearch, FindsMatchesFarBeyondSixteenBits) {
    QString text(100000, QLatin1Char('x'));
    text.replace(70000, 6, QStringLiteral("Needle"));
    QTextDocument document;
    document.setPlainText(text);
    EXPECT_EQ(findIgnoringCase(document, u"needle", 0).start, 70000);
    EXPECT_EQ(findIgnoringCase(document, u"needle", 32768).start, 70000);
    EXPECT_FALSE(findIgnoringCase(document, u"needle", 70001).found());
}

TEST(TextSearch, FindsAcrossEditedPiecesOfTheDocument) {
    // Edits scatter the document over its piece table; a match may straddle pieces.
    QTextDocument document;
    document.setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor(&document);
    cursor.setPosition(5);
    cursor.insertText(QStringLiteral(" big"));         // "hello big world"
    cursor.setPosition(9);
    cursor.insertText(QStringLiteral("ger"));           // "hello bigger world"
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("Oh, "));          // "Oh, hello bigger world"
    ASSERT_EQ(document.toPlainText(), QStringLiteral("Oh, hello bigger world"));
    EXPECT_EQ(findIgnoringCase(document, u"BIGGER W", 0).start, 10);
    EXPECT_EQ(findIgnoringCase(document, u", hello b", 0).start, 2);
    EXPECT_EQ(findIgnoringCase(document, u"world", 12).start, 17);
    EXPECT_FALSE(findIgnoringCase(document, u"worlds", 0).found());
}

TEST(TextSearch, SequentialSearchesWalkThroughEveryOccurrence) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("Cat concatenate\nCAT\nscat"));
    std::vector<std::int64_t> starts;
    for (std::int64_t from = 0;;) {
        const platform::TextRange found = findIgnoringCase(document, u"cat", from);
        if (!found.found())
            break;
        starts.push_back(found.start);
        from = found.start + found.length;
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 7, 16, 21}));
}

} // namespace
