// The text model against the naive reference (a byte string edited the same way): loads of every
// line-break spelling, invalid UTF-8 and pieces cut at awkward places, then edits, undo and redo.
#include "file_load.h"
#include "reference_text.h"

#include "platform/text/model/text_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <variant>

using namespace platform;
using namespace platform::text;
using model_tests::LoadWay;
using model_tests::ReferenceText;
using model_tests::ScratchFile;
using model_tests::spelling;
using model_tests::testFold;

namespace {


// Brings a search word into the form find is given: each unit goes through the fold table, and the
// CR of a CR LF is dropped so that the pair counts as one unit, as it does in the model's text.
// "e\r\nT" thus shrinks from four units to three; a lone CR goes through the table like any other
// unit.
std::u16string folded(std::u16string_view word) {
    std::u16string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == u'\r' && i + 1 < word.size() && word[i + 1] == u'\n')
            ++i;
        out.push_back(testFold()[word[i]]);
    }
    return out;
}

TextEncoding encodingOf(const std::string& bytes);

// One document to load. The bytes are a std::string because they may hold NULs; such an entry must
// give its length explicitly, or the literal would end at its first NUL.
struct Load {
    const char* name;
    std::string bytes;
};

// The CR is byte 65535 and the LF byte 65536, so a 64 KiB edge falls between them. The y's then
// run from 65537 to 131070, which puts the two bytes of the é at 131071 and 131072, on either side
// of the next edge. Changing either count moves both off their edges.
std::string longLineWithBreakAtTheChunkEdge() {
    std::string s(65535, 'x');
    s += "\r\n";
    s += std::string(65534, 'y') + "\xc3\xa9" + "tail\rend";
    return s;
}

// A four-byte character and a CR LF each across a nominal edge of the on-demand scan's regions.
std::string charactersAcrossRegionEdges() {
    // The a's stop two bytes before the edge, so the four-byte character has two bytes on each
    // side. The b's fill up to 2 * edge - 1, where the CR goes, and the LF opens the next region.
    // The subtraction needs an edge of at least 3, or the unsigned count would wrap.
    constexpr std::size_t edge = model_tests::kOddRegion;
    std::string s(edge - 2, 'a');
    s += "\xf0\x9f\x98\x80";
    s += std::string(2 * edge - 1 - s.size(), 'b');
    s += "\r\n\xc3\xa9 end";
    return s;
}

// Built once, on first use; the reference handed out stays valid for every test that loops over
// it.
const std::vector<Load>& loads() {
    static const std::vector<Load> all = {
        {"empty", ""},
        {"mixed breaks", "one\r\ntwo\nthree\rfour\r\n\r\nsix"},
        {"lone CR at the end", "alpha\rbeta\r"},
        {"no final break", "just one line"},
        {"byte order mark", "\xef\xbb\xbfmarked\ntext"},
        {"UTF-8 of every width", "caf\xc3\xa9 \xe2\x82\xac a\xf0\x9f\x98\x80" "b\nKelvin \xe2\x84\xaa\n"},
        {"line and paragraph separators, noncharacter",
         "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xef\xb7\x90" "d\n"},
        {"NULs", std::string("a\0b\n\0\0c", 7)},
        {"invalid UTF-8, read as Latin-1", "caf\xe9\r\nna\xefve\n\xff\xfe end\r"},
        {"UTF-8 cut off at the end", "abc\xc3"},
        {"a line longer than a piece, CR LF on the piece edge", longLineWithBreakAtTheChunkEdge()},
        {"characters and CR LF across the edges of scan regions", charactersAcrossRegionEdges()},
    };
    return all;
}

// The buffer is value-initialised and one byte longer than the input, so it ends in a zero byte.
// Callers pass bytes.size(), which leaves that byte out, and memcpy carries embedded NULs across.
std::unique_ptr<char[]> copyOf(const std::string& bytes) {
    auto copy = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

// The sink may be called several times, so the pieces are joined in the order they come; the empty
// result tells save to go on. A failed save is recorded but does not stop the caller, which then
// gets whatever was written so far.
std::string savedBytes(const TextModel& model) {
    std::string out;
    const Result<void> saved = model.save([&](const char* bytes, std::size_t size) -> Result<void> {
        out.append(bytes, size);
        return {};
    });
    EXPECT_TRUE(saved.ok());
    return out;
}

// Everything the model answers, compared with the reference.
void expectSame(const TextModel& model, const ReferenceText& reference, const std::string& where) {
    const std::u16string text = reference.text();
    ASSERT_EQ(model.length(), reference.length()) << where;
    // Compared inside ASSERT_TRUE so that a mismatch does not print two texts that may be over a
    // hundred thousand units long.
    ASSERT_TRUE(model.text(0, model.length()) == text) << where;
    const std::vector<std::uint64_t> starts = reference.lineStarts();
    ASSERT_EQ(model.lineCount(), starts.size()) << where;
    // The number of lines was compared in full above; only the first 200 are then checked one by
    // one, to bound the cost of a step.
    for (std::size_t line = 0; line < starts.size() && line < 200; ++line) {
        ASSERT_EQ(model.lineStart(line), starts[line]) << where << ", line " << line;
        // A break takes one unit however it is spelled, so a line ends one unit before the next
        // one starts; the last line runs to the end of the text. For "one\r\ntwo" the starts are 0
        // and 4, and the first line's length is 4 - 1 = 3.
        const std::uint64_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : reference.length();
        ASSERT_EQ(model.lineLength(line), end - starts[line]) << where << ", line " << line;
        ASSERT_EQ(model.lineOf(starts[line]), line) << where;
    }
    ASSERT_EQ(savedBytes(model), reference.saved()) << where;
    // A word need not occur in the text: what counts is that the model and the reference give the
    // same answer, found or not.
    for (const std::u16string word : {u"A", u"\u20ac", u"\n", u"e\r\nT", u"\u00c9", u"kelvin", u"\U0001F600B", u"yyy\u00c9", u"\0"}) {
        const std::u16string needle = folded(word);
        // For a text shorter than three units the second start lies past the end, and the two must
        // agree there as well.
        for (std::uint64_t from : {std::uint64_t(0), std::uint64_t(3), model.length() / 2}) {
            ASSERT_EQ(model.find(needle, from, testFold()), reference.find(needle, from, testFold()))
                << where << ", find from " << from;
        }
    }
}

// Replaces the units from `from` up to but not including `to`. Both may lie past the end, since
// run() cuts them to the current length; this lets one script serve loads of any size.
struct Replace {
    std::uint64_t from, to;
    std::u16string text;
};
struct Undo {};
struct Redo {};
using Step = std::variant<Replace, Undo, Redo>;

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Each script runs on every load, so its offsets mean different places in different texts. In the
// CR and LF script, "\rQ\n" goes in at 0 and deleting 1..2 takes out the Q, so the two breaks
// become neighbours; two undos must then bring back the loaded text.
const Script kScripts[] = {
    {"insert line breaks of every spelling", {Replace{2, 2, u"X\nY\r\nZ\rW"}}},
    {"delete across line breaks", {Replace{1, 9, u""}}},
    {"replace everything, undo, redo", {Replace{0, 1u << 30, u"new\ntext"}, Undo{}, Redo{}}},
    {"join CR and LF by deleting between them", {Replace{0, 0, u"\rQ\n"}, Replace{1, 2, u""}, Undo{}, Undo{}}},
    {"insert inside a character beyond U+FFFF", {Replace{13, 13, u"|"}, Replace{14, 14, u"\U0001F600"}}},
    {"a character Latin-1 cannot hold, then gone", {Replace{1, 1, u"\u20ac"}, Replace{1, 2, u""}}},
    {"undo past the start, redo past the end", {Replace{0, 0, u"a"}, Undo{}, Undo{}, Redo{}, Redo{}}},
    {"a lone surrogate", {Replace{0, 0, u"\xd800x"}}},
    {"at the end of a long line", {Replace{65535, 65535, u"\n"}, Replace{65536, 65538, u""}}},
};

// Applies one step to the model and to the reference. The reference has no history of its own
// here: the two stacks hold whole copies of it, one for each step the model is expected to have
// recorded.
void run(TextModel& model, ReferenceText& reference, std::vector<ReferenceText>& undone,
         std::vector<ReferenceText>& redone, const Step& step) {
    if (const auto* r = std::get_if<Replace>(&step)) {
        const std::uint64_t from = std::min(r->from, model.length());
        const std::uint64_t to = std::min(r->to, model.length());
        if (reference.byteOf(from) == reference.byteOf(to) && r->text.empty())
            return; // no edit (perhaps inside one character), no step
        // The state is pushed before the edit, since undo returns to it, and a new edit ends
        // whatever could be redone.
        undone.push_back(reference);
        redone.clear();
        // One state was pushed for this call, so the model must make it an undo step of its own.
        // That is why the kind is Other: edits of kind Typing or Deleting can join into one step,
        // which has its own test below.
        const std::uint64_t caret = model.replace(from, to, r->text, EditKind::Other, {from, to});
        EXPECT_EQ(caret, reference.replace(from, to, r->text, spelling(model.lineBreaks())));
    } else if (std::holds_alternative<Undo>(step)) {
        // The model must report an undo exactly when the stack has one. With nothing to undo, the
        // reference stays as it is, and the comparison after the step shows whether the model did
        // too.
        EXPECT_EQ(model.undo().has_value(), !undone.empty());
        if (!undone.empty()) {
            redone.push_back(reference);
            reference = undone.back();
            undone.pop_back();
        }
    } else {
        EXPECT_EQ(model.redo().has_value(), !redone.empty());
        if (!redone.empty()) {
            undone.push_back(reference);
            reference = redone.back();
            redone.pop_back();
        }
    }
}

// Takes the encoding from a fresh model loaded from memory. The reference is decoded by this
// answer, and a model loaded on demand is held to the same one.
TextEncoding encodingOf(const std::string& bytes) {
    TextModel probe;
    probe.load(copyOf(bytes), bytes.size());
    return probe.encoding();
}

// The file's bytes in memory, or read from the file on demand through a cache smaller than the file.
void loadAs(LoadWay way, TextModel& model, const std::string& bytes, const ScratchFile& file) {
    // Only the on-demand way uses the file. Callers declare the ScratchFile before the model, so
    // the file outlives the model that reads from it.
    if (way == LoadWay::InMemory)
        model.load(copyOf(bytes), bytes.size());
    else
        model_tests::loadOnDemand(model, file);
}

TEST(TextModel, LoadsThenEditsUndoAndRedoAnswerAsTheReference) {
    for (const Load& load : loads()) {
        const ScratchFile file(load.bytes);
        for (const LoadWay way : {LoadWay::InMemory, LoadWay::OnDemand})
        for (const Script& script : kScripts) {
            TextModel model;
            loadAs(way, model, load.bytes, file);
            ASSERT_EQ(model.encoding(), encodingOf(load.bytes)) << load.name;
            ReferenceText reference(load.bytes, encodingOf(load.bytes));
            std::vector<ReferenceText> undone, redone;
            const std::string name = std::string(load.name) + " / " + script.name + ", " + nameOf(way);
            expectSame(model, reference, name + ", as loaded");
            for (std::size_t i = 0; i < script.steps.size(); ++i) {
                run(model, reference, undone, redone, script.steps[i]);
                expectSame(model, reference, name + ", step " + std::to_string(i));
                // A fatal assertion inside expectSame leaves only that function, so the test has
                // to look for it and stop by itself; otherwise each later step would fail again on
                // a model already out of line.
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(TextModel, RandomEditSequencesAnswerAsTheReference) {
    const std::u16string alphabet[] = {u"a", u"Z", u"\u00e9", u"\u20ac", u"\U0001F600", u"\n", u"\r\n", u"\r",
                                       u"\u2029", std::u16string(1, u'\0'), u"word ", u"\u00c9T\u00c9"};
    for (const Load& load : loads())
    for (const LoadWay way : {LoadWay::InMemory, LoadWay::OnDemand}) {
        if (load.bytes.size() > 4096 && way == LoadWay::InMemory)
            continue; // the reference decodes everything at every step: the large one once, on demand
        const ScratchFile file(load.bytes);
        // The fixed seed, set anew for each load and way, makes a failing step come up again at
        // the same number.
        std::mt19937 random(17);
        TextModel model;
        loadAs(way, model, load.bytes, file);
        ReferenceText reference(load.bytes, encodingOf(load.bytes));
        std::vector<ReferenceText> undone, redone;
        // Stretches taken on the way, as the clipboard takes them, with their text then: every later
        // edit, undo and redo must leave them as they were.
        std::vector<std::pair<TextSnapshot, std::u16string>> taken;
        for (int i = 0; i < 150; ++i) {
            if (i % 10 == 0) {
                // The + 1 lets the offset reach the end of the text and keeps the modulus from
                // being zero when the text is empty.
                const std::uint64_t from = random() % (model.length() + 1);
                const std::uint64_t to = from + random() % (model.length() - from + 1);
                taken.emplace_back(model.snapshot(from, to), model.text(from, to));
            }
            // Of ten kinds, 0 to 4 insert, 5 to 7 replace up to five units, 8 undoes and 9 redoes.
            // Insertions prevail, so there is usually text to work on.
            const int kind = int(random() % 10);
            Step step = Undo{};
            if (kind == 8)
                step = Undo{};
            else if (kind == 9)
                step = Redo{};
            else {
                const std::uint64_t length = model.length();
                const std::uint64_t from = random() % (length + 1);
                // With a length of 12, from = 10 and a draw of 4, the end is cut from 14 to 12.
                const std::uint64_t to = kind < 5 ? from : std::min(length, from + random() % 6);
                std::u16string text;
                // Zero to three pieces are joined, so a CR piece followed by an LF piece can form
                // a CR LF. With no pieces and an empty range, run() takes the step as no edit.
                for (int n = int(random() % 4); n > 0; --n)
                    text += alphabet[random() % std::size(alphabet)];
                step = Replace{from, to, text};
            }
            std::string what = "undo/redo";
            if (const auto* r = std::get_if<Replace>(&step)) {
                what = "replace " + std::to_string(r->from) + ".." + std::to_string(r->to) + " by";
                for (char16_t c : r->text)
                    what += " " + std::to_string(int(c));
            }
            // Kept from before the step, so that a failure can show the text the step started
            // from.
            const std::string before = reference.bytes();
            run(model, reference, undone, redone, step);
            expectSame(model, reference,
                       std::string(load.name) + ", random step " + std::to_string(i) + ": " + what);
            if (HasFatalFailure()) {
                std::string shown;
                for (unsigned char c : before)
                    shown += c >= 0x20 && c < 0x7f ? std::string(1, char(c)) : "<" + std::to_string(int(c)) + ">";
                ADD_FAILURE() << "before: " << shown;
            }
            if (HasFatalFailure())
                return;
        }
        // Checked only after all the steps, when the model has long moved on from the text each
        // stretch was taken from.
        for (const auto& [snapshot, text] : taken) {
            // The string is first made as long as the bound allows, then cut to the number of
            // units really written.
            std::u16string made(snapshot.utf16Bound(), u'\0');
            made.resize(snapshot.utf16Into(made.data()));
            EXPECT_TRUE(made == text) << load.name;
            std::string utf8;
            snapshot.utf8([&](const char* bytes, std::size_t size) { utf8.append(bytes, size); });
            std::string expected;
            appendUtf8(text.data(), text.size(), expected);
            EXPECT_EQ(utf8, expected) << load.name;
        }
    }
}

TEST(TextModel, TypingAndDeletingInARowAreEachOneUndoStep) {
    TextModel model;
    model.setText(u"ab", LineBreakStyle::Lf);
    std::uint64_t caret = 2;
    // Each call starts at the caret the one before returned, which is what makes the keys follow
    // one another: 2, 3, 4, then 5.
    for (char16_t c : std::u16string(u"cde"))
        caret = model.replace(caret, caret, std::u16string(1, c), EditKind::Typing, {caret, caret});
    for (int i = 0; i < 2; ++i) // Backspace twice
        caret = model.replace(caret - 1, caret, u"", EditKind::Deleting, {caret, caret});
    EXPECT_TRUE(model.text(0, model.length()) == u"abc");
    // The selection that comes back is the one given with the first edit of the step: 5 before the
    // first Backspace, and 2 below, before the "c" was typed.
    EXPECT_EQ(model.undo(), (Selection{5, 5}));
    EXPECT_TRUE(model.text(0, model.length()) == u"abcde");
    EXPECT_EQ(model.undo(), (Selection{2, 2}));
    EXPECT_TRUE(model.text(0, model.length()) == u"ab");
    EXPECT_FALSE(model.canUndo()) << "setText leaves no history";

    model.replace(2, 2, u"x", EditKind::Typing, {2, 2});
    model.closeUndoStep(); // a caret move between keys
    model.replace(3, 3, u"y", EditKind::Typing, {3, 3});
    // Without the closed step, x and y would be typing in a row and go together; here only the y
    // goes.
    model.undo();
    EXPECT_TRUE(model.text(0, model.length()) == u"abx");
}

TEST(TextModel, TypedLineBreaksTakeTheBreakOfTheirLine) {
    // `at` counts units of the model's text, where CR LF is one: in "ab\r\ncd\nef" the break is
    // unit 2, so 4 lies between c and d, on a line that ends in LF.
    const struct {
        const char* loaded;
        std::uint64_t at;
        const char* saved;
    } cases[] = {
        {"ab\r\ncd\nef", 1, "a\r\nb\r\ncd\nef"},
        {"ab\r\ncd\nef", 4, "ab\r\nc\nd\nef"},
        {"ab\rcd", 4, "ab\rc\rd"},        // the last line takes the break before it
        {"plain", 2, "pl\nain"},         // no break at all: the document's (LF)
        {"a\r\n", 3, "a\r\n\r\n"},       // at the very end
    };
    for (const auto& c : cases) {
        TextModel model;
        const std::string bytes = c.loaded;
        model.load(copyOf(bytes), bytes.size());
        // The typed break is a plain LF in each case; the spelling it was given shows only in the
        // saved bytes.
        model.replace(c.at, c.at, u"\n", EditKind::Typing, {});
        EXPECT_EQ(savedBytes(model), c.saved) << c.loaded;
    }
}

TEST(TextModel, ASaveThatFailsPartWayReportsTheFirstError) {
    TextModel model;
    // The text must be large enough for save to call the sink at least twice, because the first
    // call succeeds and the second fails.
    const std::string bytes(20 * 1024 * 1024, 'x'); // written a few MiB at a time
    model.load(copyOf(bytes), bytes.size());
    int calls = 0;
    const Result<void> saved = model.save([&](const char*, std::size_t) -> Result<void> {
        if (++calls == 2)
            return Error(28, "disk full");
        return {};
    });
    ASSERT_FALSE(saved.ok());
    // The sink's own error has to reach the caller with its code unchanged.
    EXPECT_EQ(saved.error().code(), 28);
    EXPECT_EQ(calls, 2) << "nothing is written after a failure";
}

} // namespace
