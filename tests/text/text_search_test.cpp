// The search of the box's text model with the toolkit's case folding, without a window.
#include "platform/text/case_folded_search.h"
#include "platform/text/model/text_model.h"
#include "platform/text/rich_text_box.h"

#include <gtest/gtest.h>

using platform::caseFoldTable;
using platform::searchableWord;
using platform::text::EditKind;
using platform::text::TextModel;

namespace {

// Borrows the string's characters without copying them, so the string has to outlive the view.
std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

// Prepares the word the way the model expects it, then searches from the given offset. The
// prepared word is kept in a local because the view passed on points into it. The result is the
// offset of the match, or -1.
std::int64_t findIn(const TextModel& model, const QString& word, std::int64_t from) {
    const QString needle = searchableWord(word);
    return model.find(view(needle), std::uint64_t(from), caseFoldTable());
}

// Offsets are in document characters, where a line break counts as one; an expected value of -1
// means no match.
struct SearchCase {
    const char* name;
    QString text;
    QString word;
    std::int64_t from;
    std::int64_t expected;
};

TEST(TextSearch, FindsIgnoringCaseInsideWordsFromAPosition) {
    // Characters beyond U+FFFF take two positions each. In the last row the first emoji is at 1
    // and 2 but is followed by "b", so the match is the second one, at 4.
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
        {"a CR LF in the text is one character", "one\r\ntwo", "E\nT", 0, 2},
        {"no match on the closing separator", "one", "e\n", 0, -1},
        {"no-break space is its own character", QString::fromUtf16(u"a\u00A0b a b"), "a b", 0, 4},
        {"Cyrillic capitals", QString::fromUtf16(u"\u043f\u0440\u0438\u0432\u0435\u0442 \u041c\u0418\u0420"),
         QString::fromUtf16(u"\u043c\u0438\u0440"), 0, 7},
        {"beyond U+FFFF", QString::fromUtf16(u"a\U0001F600b\U0001F600c"), QString::fromUtf16(u"\U0001F600C"), 0, 4},
    };
    for (const SearchCase& row : cases) {
        TextModel model;
        model.setText(view(row.text), platform::LineBreakStyle::CrLf);
        EXPECT_EQ(findIn(model, row.word, row.from), row.expected) << row.name;
    }
}

TEST(TextSearch, FindSelectsTheWordsLengthInDocumentCharacters) {
    platform::RichTextBox box;
    box.setText(QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(box.Find(QStringLiteral("e\r\nt")), 2);
    // The word searched for has four characters, but its CR LF is a single one in the document, so
    // three are selected.
    EXPECT_EQ(box.SelLength(), 3) << "a line break is one character";
}

TEST(TextSearch, FindsMatchesFarBeyondSixteenBitsAndAcrossPieces) {
    QString text(200000, QLatin1Char('x'));
    // Six characters replace six, so the length stays 200,000. The offset 70,000 does not fit in
    // 16 bits.
    text.replace(70000, 6, QStringLiteral("Needle"));
    TextModel model;
    model.setText(view(text), platform::LineBreakStyle::Lf);
    EXPECT_EQ(findIn(model, QStringLiteral("needle"), 0), 70000);
    EXPECT_EQ(findIn(model, QStringLiteral("needle"), 32768), 70000);
    // Starts one past the only match, and the search does not come round again to the beginning.
    EXPECT_EQ(findIn(model, QStringLiteral("needle"), 70001), -1);
    // The text is held in pieces of 16 KiB: a word over a piece's edge.
    model.replace(65534, 65538, u"WORD", EditKind::Other, {});
    EXPECT_EQ(findIn(model, QStringLiteral("xword"), 0), 65533);
}

TEST(TextSearch, FindsAcrossEditedPiecesOfTheDocument) {
    TextModel model;
    model.setText(u"hello world", platform::LineBreakStyle::Lf);
    // Equal start and end make an insertion. Each offset refers to the text as the previous edits
    // left it.
    model.replace(5, 5, u" big", EditKind::Typing, {});  // "hello big world"
    model.replace(9, 9, u"ger", EditKind::Typing, {});   // "hello bigger world"
    model.replace(0, 0, u"Oh, ", EditKind::Typing, {});  // "Oh, hello bigger world"
    ASSERT_TRUE(model.text(0, model.length()) == u"Oh, hello bigger world");
    // This word and the next run through both inserted and original text, so they are found only
    // if the search carries on from one piece into the next.
    EXPECT_EQ(findIn(model, QStringLiteral("BIGGER W"), 0), 10);
    EXPECT_EQ(findIn(model, QStringLiteral(", hello b"), 0), 2);
    EXPECT_EQ(findIn(model, QStringLiteral("world"), 12), 17);
    EXPECT_EQ(findIn(model, QStringLiteral("worlds"), 0), -1);
}

TEST(TextSearch, SequentialSearchesWalkThroughEveryOccurrence) {
    platform::RichTextBox box;
    box.setText(QStringLiteral("Cat concatenate\nCAT\nscat"));
    std::vector<std::int64_t> starts;
    // Each match becomes the selection and the next call goes on behind it. As Find does not wrap
    // round, it returns -1 after the last match, and that ends the loop.
    for (std::int64_t found; (found = box.Find(QStringLiteral("cat"))) >= 0;)
        starts.push_back(found);
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 7, 16, 21}));
}

} // namespace
