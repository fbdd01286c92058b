// What the open and save dialogs read from their record and the form of the answer they write.

#include "platform/sysdlg/file_choice.h"
#include "platform/sysdlg/portal_chooser.h"

#include <gtest/gtest.h>

using namespace platform::sysdlg;

// Checks the text rules behind the file dialogs without showing a window: a filter list becomes
// descriptions and patterns, a record gives the starting folder and name, and chosen paths become
// the NUL-separated answer. Path normalising and the widening of globs are checked on plain
// strings too. The tests share no state. Strings with NULs inside are built with an explicit
// length, since a bare literal would be cut at its first NUL.
TEST(FileChoice, FiltersArePairsWhosePatternsSplitAtSemicolonsWithoutTheirSpaces) {
    struct Case {
        std::string list; // without the NUL that ends the list
        std::vector<std::string> descriptions;
        std::vector<std::vector<std::string>> patterns;
    };
    const Case cases[] = {
        {std::string("Text Files Only \0 *.txt\0", 24), {"Text Files Only "}, {{"*.txt"}}},
        {std::string("Docs\0*.txt; *.md\0All\0*\0", 22), {"Docs", "All"}, {{"*.txt", "*.md"}, {"*"}}},
        {std::string("Lonely", 6), {"Lonely"}, {{}}}, // the bars need not come in pairs
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        // "Lonely" brings no NUL of its own, so the first one added ends that string and the
        // second ends the list.
        const std::string list = c.list + std::string(2, '\0');
        const std::vector<FileFilter> filters = parseFilters(list.c_str());
        ASSERT_EQ(filters.size(), c.descriptions.size()) << c.list;
        for (std::size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].description, c.descriptions[i]);
            EXPECT_EQ(filters[i].patterns, c.patterns[i]);
        }
    }
    EXPECT_TRUE(parseFilters(nullptr).empty());
    EXPECT_EQ(initialFilter(0, 2), 0u);
    EXPECT_EQ(initialFilter(2, 2), 1u);
    // The index counts from 1, so 2 of 2 gives position 1; 0 and anything past the count fall back
    // to the first filter.
    EXPECT_EQ(initialFilter(3, 2), 0u);
    EXPECT_EQ(initialFilter(DWORD(-2), 2), 0u);
}

TEST(FileChoice, TheStartingPointTakesTheDefaultNamesFolderAndDropsThePadding) {
    // 9 + 20 = 29 characters leave room for one NUL within nMaxFile, while the buffer holds 3 * 30
    // = 90 bytes.
    std::string buffer = "notes.txt" + std::string(20, ' ') + std::string(3 * 30 - 29, '\0');
    OPENFILENAMEA record{};
    record.lpstrFile = buffer.data();
    record.nMaxFile = 30;
    record.lpstrInitialDir = "/home";
    StartingPoint start = startingPoint(record);
    EXPECT_EQ(start.folder, "/home");
    EXPECT_EQ(start.name, "notes.txt");

    // Fourteen bytes replace fourteen, so the length stays 90 and 15 spaces of padding remain to
    // be dropped.
    buffer.replace(0, 14, "/srv/notes.txt");
    start = startingPoint(record);
    EXPECT_EQ(start.folder, "/srv");
    EXPECT_EQ(start.name, "notes.txt");
}

TEST(FileChoice, TheAnswerTakesTheFormTheRecordAsksFor) {
    const DWORD multiple = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    EXPECT_EQ(answerText({"/d/a.txt"}, 0), std::string("/d/a.txt\0", 9));
    EXPECT_EQ(answerText({"/d/a.txt"}, multiple), std::string("/d/a.txt\0\0", 10));
    EXPECT_EQ(answerText({"/d/a", "/d/b"}, multiple), std::string("/d\0a\0b\0\0", 8));
    EXPECT_EQ(answerText({"/a", "/b"}, multiple), std::string("/\0a\0b\0\0", 7));
    // The multiple form names one folder for all files, so paths from two folders have no answer.
    EXPECT_EQ(answerText({"/d/a", "/e/b"}, multiple), std::nullopt);
    // Counted in characters: a three-byte character is one.
    EXPECT_TRUE(fitsCharacters("\xE2\x82\xAC\xE2\x82\xAC" + std::string(1, '\0'), 3));
    // Three letters and the NUL make four, one over the limit.
    EXPECT_FALSE(fitsCharacters("abc" + std::string(1, '\0'), 3));
}

TEST(FileChoice, DotsAreTakenOutByTheTextAlone) {
    const std::pair<std::string, std::string> cases[] = {
        {"/d/sub/../b.txt", "/d/b.txt"},
        {"/d/./sub/./", "/d/sub"},
        {"/d//sub///x", "/d/sub/x"},
        {"/d/sub/..", "/d"},
        {"/..", "/"},
        {"/../../x", "/x"},
        {"/", "/"},
        {"/d/a/b/../../c", "/d/c"},
        {"/d/\xFF/../\xFE", "/d/\xFE"}, // bytes, not text
        {"/d/...", "/d/..."},
        {"a/../..", ".."},
        {"../a/./b", "../a/b"},
        {"a/..", "."},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(lexicallyNormal(path), normal) << path;
}

// The desktop's chooser matches its globs with case; ours does not, so the patterns sent spell both.
TEST(FileChoice, PatternsSentToTheDesktopMatchEitherCase) {
    // Digits, wildcards and sets already in brackets pass through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"*.txt", "*.[tT][xX][tT]"}, {"*", "*"}, {"*.[ch]", "*.[ch]"}, {"n?tes.*", "[nN]?[tT][eE][sS].*"},
        {"*.7z", "*.7[zZ]"},
    };
    for (const auto& [pattern, sent] : cases)
        EXPECT_EQ(caseFreeGlob(pattern), sent) << pattern;
}
