// The search of a snapshot cut into blocks on several threads, against the naive reference: every match
// in order, matches that run across pieces and blocks, Latin-1 and UTF-8 pieces side by side, and a
// search stopped part way.
#include "file_load.h"
#include "reference_text.h"

#include "platform/text/model/text_model.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;
using namespace platform::text;
using model_tests::ReferenceText;
using model_tests::testFold;

namespace {


// A text of many small pieces: a loaded file (Latin-1 when `latin1`) with words typed all over it.
void buildEdited(TextModel& model, ReferenceText& reference, bool latin1) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += i % 7 == 0 ? "needle\r\n" : i % 5 == 0 ? "Need" : "xy";
    if (latin1)
        bytes += "\xc9t\xe9";
    auto copy = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    model.load(std::move(copy), bytes.size());
    reference = ReferenceText(bytes, latin1 ? TextEncoding::Latin1 : TextEncoding::Utf8);
    std::mt19937 random(7);
    const std::u16string typed[] = {u"le", u"NEEDLE", u"ne", u"edle\n", u"\u00e9", u"\U0001F600N"};
    for (int i = 0; i < 250; ++i) {
        const std::uint64_t at = random() % (model.length() + 1);
        const std::u16string& text = typed[random() % std::size(typed)];
        const std::uint64_t position = model.characterStart(at);
        model.replace(position, position, text, EditKind::Other, {});
        reference.replace(position, position, text, "\r\n");
    }
}

TEST(SnapshotSearch, BlocksOnSeveralThreadsFindEveryMatchInOrder) {
    const SearchBlocks cuts[] = {{1, 4}, {3, 2}, {64, 0}};
    for (const bool latin1 : {false, true}) {
        TextModel model;
        ReferenceText reference("", TextEncoding::Utf8);
        buildEdited(model, reference, latin1);
        ASSERT_EQ(model.text(0, model.length()), reference.text());
        for (const std::u16string word : {u"needle", u"e\u2029n", u"\u00e9", u"\U0001F600n", u"le\u2029ne"}) {
            for (const SearchBlocks& cut : cuts) {
                std::uint64_t from = 0;
                int matches = 0;
                for (;;) {
                    const std::int64_t expected = reference.find(word, from, testFold());
                    // From the second half of a character the snapshot starts at its first.
                    const std::uint64_t base = model.characterStart(from);
                    const std::optional<std::int64_t> found =
                        model.snapshot(base, model.length()).findFrom(word, from - base, testFold(), {}, cut);
                    ASSERT_TRUE(found.has_value());
                    const std::int64_t position = *found < 0 ? -1 : *found + std::int64_t(base);
                    ASSERT_EQ(position, expected) << "latin1 " << latin1 << ", block of " << cut.spans
                                                  << " spans, from " << from << ", match " << matches;
                    if (expected < 0)
                        break;
                    // Some fifty matches, spread over the whole text.
                    from = std::max<std::uint64_t>(std::uint64_t(expected) + 1, from + model.length() / 50);
                    ++matches;
                }
                EXPECT_GT(matches, 10);
            }
        }
    }
}

// A long paste is one piece, searched in spans of 64 KiB: a match that starts in one span and ends in
// the next is found, at its own position, whatever the blocks and threads.
TEST(SnapshotSearch, AMatchAcrossTheSpansOfOneLongPieceIsFound) {
    std::u16string pasted;
    while (pasted.size() < 300 * 1024)
        pasted += u"Needle"; // a match every 6 positions; 65,536 is not a multiple of 6
    TextModel model;
    model.replace(0, 0, pasted, EditKind::Other, {});
    const TextSnapshot whole = model.snapshot(0, model.length());
    for (const SearchBlocks cut : {SearchBlocks{1, 4}, SearchBlocks{}}) {
        for (const std::uint64_t from : {0, 65527, 65531, 65532, 65533, 131067, 131070, 131071, 196600}) {
            const std::uint64_t expected = (from + 5) / 6 * 6;
            EXPECT_EQ(whole.findFrom(u"needle", from, testFold(), {}, cut), std::int64_t(expected))
                << "from " << from << ", block of " << cut.spans << " spans";
        }
    }
}

// A text read from its file through a cache of two blocks: matches that straddle the blocks' edges and
// the pieces', found in order whatever the threads, and after edits that split the pieces.
TEST(SnapshotSearch, ATextReadOnDemandIsSearchedAcrossItsBlocks) {
    constexpr std::size_t block = OriginalBytes::kLongestPiece;
    std::string bytes;
    for (std::size_t edge = block; edge < 14 * block; edge += block) {
        bytes.resize(edge - 3 - (edge / block) % 5, 'x');
        bytes += (edge / block) % 2 ? "Needle\n" : "NEE\xc3\xa9" "DLE\r\n";
    }
    const model_tests::ScratchFile file(bytes);
    TextModel model;
    model_tests::loadOnDemand(model, file);
    ReferenceText reference(bytes, TextEncoding::Utf8);
    for (const bool edited : {false, true}) {
        if (edited) {
            for (std::uint64_t at = 1000; at < model.length(); at += 7 * block + 11) {
                model.replace(at, at, u"needle", EditKind::Other, {});
                reference.replace(at, at, u"needle", "\n");
            }
        }
        ASSERT_EQ(model.text(0, model.length()), reference.text());
        for (const std::u16string word : {u"needle", u"e\u2029x", u"\u00e9dle"}) {
            for (const SearchBlocks cut : {SearchBlocks{1, 4}, SearchBlocks{}}) {
                int matches = 0;
                for (std::int64_t from = 0;; ++matches) {
                    const std::int64_t expected = reference.find(word, std::uint64_t(from), testFold());
                    const TextSnapshot rest = model.snapshot(std::uint64_t(from), model.length());
                    const std::optional<std::int64_t> found = rest.find(word, testFold(), {}, cut);
                    ASSERT_TRUE(found.has_value());
                    ASSERT_EQ(*found < 0 ? -1 : *found + from, expected)
                        << "edited " << edited << ", from " << from << ", block of " << cut.spans << " spans";
                    if (expected < 0)
                        break;
                    from = expected + 1;
                }
                EXPECT_GT(matches, 5);
            }
        }
    }
    EXPECT_EQ(model.original()->change(), FileChange::None);
}

// A word longer than the blocks the thread keeps at hand: a near match read through many blocks must
// not leave the search holding a block the cache has let go of (the sanitizers see it).
TEST(SnapshotSearch, AWordLongerThanTheCachedBlocksIsComparedSafely) {
    constexpr std::size_t block = OriginalBytes::kLongestPiece;
    constexpr std::size_t stretch = (OriginalBytes::kPinnedBlocks + 2) * block;
    std::mt19937 random(11);
    std::string bytes(30 * block, 'x');
    for (char& byte : bytes)
        byte = char('a' + random() % 26);
    const std::size_t nearMatch = 2 * block + 100, match = 16 * block + 5;
    std::copy_n(bytes.begin() + std::ptrdiff_t(nearMatch), stretch, bytes.begin() + std::ptrdiff_t(match));
    bytes[nearMatch - 1] = bytes[match - 1] = '#';
    bytes[nearMatch + stretch - 1] = '0';
    const std::u16string word(bytes.begin() + std::ptrdiff_t(match - 1), bytes.begin() + std::ptrdiff_t(match + stretch));
    const model_tests::ScratchFile file(bytes);
    TextModel model;
    model_tests::loadOnDemand(model, file);
    for (const SearchBlocks cut : {SearchBlocks{1, 1}, SearchBlocks{}})
        EXPECT_EQ(model.snapshot(0, model.length()).find(word, testFold(), {}, cut), std::int64_t(match - 1))
            << "block of " << cut.spans << " spans";
}

TEST(SnapshotSearch, StopsWhenAskedAndSaysSo) {
    TextModel model;
    const std::string bytes(4 << 20, 'x'); // a loaded file's pieces: some 16 KiB each
    auto copy = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    model.load(std::move(copy), bytes.size());
    const TextSnapshot snapshot = model.snapshot(0, model.length());
    std::atomic<int> asked{0};
    const auto stopAtOnce = [&](std::uint64_t searched) {
        EXPECT_GT(searched, 0u);
        ++asked;
        return false;
    };
    EXPECT_EQ(snapshot.find(u"absent", testFold(), stopAtOnce, {1, 4}), std::nullopt);
    EXPECT_GE(asked.load(), 1);
    EXPECT_LT(asked.load(), 100); // stopped long before the last of its hundreds of spans
    // A search that is let go on reports what it finds.
    EXPECT_EQ(snapshot.find(u"absent", testFold(), [](std::uint64_t) { return true; }, {1, 4}), -1);
}

} // namespace
