// CopyFile: where the copy goes, what it keeps, and that it never harms the source or an existing file.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

// The tests build a small tree in a Sandbox, run CopyFile on it and then look at the disk as well
// as at the returned result. Successful copies are checked for content, mode, time and link,
// refused ones for the error code or text and for what must still be there. Listing the
// destination folder afterwards catches temporary files left behind by either kind.
TEST(CopyFile, IntoAFolderByTrailingSeparatorOrOntoANamedFile) {
    Sandbox box;
    const std::string source = box.file("from/report.txt", "new text", 0640);
    setMtime(source, 1000000000);
    box.folder("to/inner");
    FileSystemObject fso;

    ASSERT_EQ(outcome(fso.CopyFile(q(source), q(box.path("to/")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(box.path("to/report.txt")), "new text");
    EXPECT_EQ(modeOf(box.path("to/report.txt")), 0640u);
    EXPECT_EQ(mtimeOf(box.path("to/report.txt")).tv_sec, 1000000000);
    // The nanoseconds are compared too, so a copy that carried over whole seconds only would pass
    // the line above and fail here.
    EXPECT_EQ(mtimeOf(box.path("to/report.txt")).tv_nsec, 123456789);

    ASSERT_EQ(outcome(fso.CopyFile(q(source), q(box.path("to/renamed")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(box.path("to/renamed")), "new text");
    // An existing folder named without the separator takes the file in under its own name, too.
    ASSERT_EQ(outcome(fso.CopyFile(q(source), q(box.path("to/inner")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(box.path("to/inner/report.txt")), "new text");
    // Nothing but the copies: no temporary file left beside them.
    EXPECT_EQ(namesIn(box.path("to")), (std::multiset<std::string>{"inner", "renamed", "report.txt"}));
    EXPECT_EQ(contentOf(source), "new text");
}

TEST(CopyFile, ReplacesAnExistingFileOnlyWhenAllowed) {
    Sandbox box;
    const std::string source = box.file("a/f", "new");
    const std::string target = box.file("b/f", "old", 0600);
    FileSystemObject fso;

    const auto refused = fso.CopyFile(q(source), q(target), Overwrite::No);
    EXPECT_EQ(refused.error().code(), EEXIST);
    EXPECT_EQ(contentOf(target), "old");

    ASSERT_EQ(outcome(fso.CopyFile(q(source), q(box.path("b/")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(target), "new");
    // The old target had mode 0600; the replacement carries the source's 0644, so the mode comes
    // with the content and is not inherited from the file replaced.
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(namesIn(box.path("b")), (std::multiset<std::string>{"f"}));
}

TEST(CopyFile, RefusesAReadOnlyDestinationAndKeepsIt) {
    Sandbox box;
    const std::string source = box.file("a/f", "new");
    // Renaming over a file needs rights on its folder, not on the file, so the kernel alone would
    // not stop a replacement of this 0444 file. The refusal has to come from looking at the mode,
    // and Overwrite::Yes does not lift it.
    const std::string target = box.file("b/f", "old", 0444);
    const auto result = FileSystemObject().CopyFile(q(source), q(target), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), EACCES);
    EXPECT_THAT(result.error().text(), HasSubstr("is read-only"));
    EXPECT_EQ(contentOf(target), "old");
}

TEST(CopyFile, OntoItselfFailsUnderEverySpellingAndLeavesTheFileAlone) {
    Sandbox box;
    const std::string source = box.file("a/f", "precious");
    ::link(source.c_str(), box.path("a/hard").c_str());
    box.link("b", "a");
    // Comparing path texts would catch only the first of these. The hard link has a different
    // resolved path as well, so only the identity of the file (device and inode) tells that it is
    // the source.
    const std::string spellings[] = {
        source,               // the very path
        box.path("a/"),       // its own folder, under its own name
        box.path("a//f"),     // a doubled separator
        box.path("a/../a/f"), // a detour
        box.path("b/f"),      // through a linked folder
        box.path("a/hard"),   // a hard link to it
    };
    for (const std::string& destination : spellings) {
        SCOPED_TRACE(destination);
        const auto result = FileSystemObject().CopyFile(q(source), q(destination), Overwrite::Yes);
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().text(), HasSubstr("same file"));
        EXPECT_EQ(contentOf(source), "precious");
    }
    EXPECT_EQ(namesIn(box.path("a")), (std::multiset<std::string>{"f", "hard"}));
}

TEST(CopyFile, OntoALinkReplacesWhatItLeadsToAndKeepsTheLink) {
    Sandbox box;
    const std::string source = box.file("a/f", "new");
    box.file("b/real", "old");
    box.link("b/shortcut", "real");
    ASSERT_EQ(outcome(FileSystemObject().CopyFile(q(source), q(box.path("b/shortcut")), Overwrite::Yes)),
              "ok");
    EXPECT_EQ(contentOf(box.path("b/real")), "new");
    // A rename onto the link's own name would put a regular file in its place; the entry must
    // still be a link with its old relative text.
    EXPECT_EQ(snapshot(box.path("b"))["shortcut"], "777 link real");
}

TEST(CopyFile, SourcesThatAreNotFilesAndTargetsThatAreFolders) {
    Sandbox box;
    box.file("a/f");
    box.folder("a/sub");
    // This folder has the name the copied file would get, so copying a/f into b/ meets a folder at
    // b/f and must fail with EISDIR instead of going inside it.
    box.folder("b/f");
    FileSystemObject fso;
    // No file highlighted: the path ends in the separator and names the folder.
    EXPECT_EQ(fso.CopyFile(q(box.path("a/")), q(box.path("b/")), Overwrite::Yes).error().code(), EISDIR);
    EXPECT_EQ(fso.CopyFile(q(box.path("a/sub")), q(box.path("b/")), Overwrite::Yes).error().code(), EISDIR);
    EXPECT_EQ(fso.CopyFile(q(box.path("a/f")), q(box.path("b/")), Overwrite::Yes).error().code(), EISDIR);
    EXPECT_EQ(fso.CopyFile(q(box.path("a/none")), q(box.path("b/")), Overwrite::Yes).error().code(), ENOENT);
    // The trailing separator says that the destination is a folder, so a missing one is an error;
    // it is neither created nor taken as a file name.
    EXPECT_EQ(fso.CopyFile(q(box.path("a/f")), q(box.path("nowhere/")), Overwrite::Yes).error().code(),
              ENOENT);
    EXPECT_EQ(namesIn(box.path("b")), (std::multiset<std::string>{"f"}));
}

TEST(CopyFile, ErrorTextNamesTheOperationThePathsAndTheReason) {
    Sandbox box;
    box.folder("to");
    const auto result = FileSystemObject().CopyFile(q(box.path("gone")), q(box.path("to/")), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), ENOENT);
    // The destination is quoted as the caller gave it, ending in the separator, and not as the
    // resolved to/gone.
    EXPECT_EQ(result.error().text(), "Cannot copy \"" + box.path("gone") + "\" to \"" + box.path("to/") +
                                         "\": No such file or directory");
}

TEST(CopyFile, KeepsHolesOfASparseFileAndTheWholeContentOfALargeOne) {
    Sandbox box;
    // 24 MiB: several chunks of the copy loop; a sparse file with data at both ends.
    std::string large(24u << 20, '\0');
    // The step is odd, so the marks fall at shifting offsets within blocks, and their values
    // repeat only after 256 steps (1,047,808 bytes). For example, offset 4093 gets 28651 mod 256 =
    // 235. A chunk that is lost, shifted or swapped therefore shows up in the comparison.
    for (std::size_t i = 0; i < large.size(); i += 4093)
        large[i] = static_cast<char>(i * 7);
    const std::string dense = box.file("a/large", large);
    const std::string sparse = box.path("a/sparse");
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
        (void)!::pwrite(fd, "head", 4, 0);
        (void)!::pwrite(fd, "tail", 4, 16u << 20);
        ::close(fd);
    }
    box.folder("b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(dense), q(box.path("b/")), Overwrite::Yes)), "ok");
    ASSERT_EQ(outcome(fso.CopyFile(q(sparse), q(box.path("b/")), Overwrite::Yes)), "ok");
    // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both strings of 24 MiB on a
    // failure.
    EXPECT_TRUE(contentOf(box.path("b/large")) == large);
    EXPECT_TRUE(contentOf(box.path("b/sparse")) == contentOf(sparse));
    struct stat copied;
    ::stat(box.path("b/sparse").c_str(), &copied);
    // st_blocks counts units of 512 bytes, so the copy may occupy fewer than 2048 of them, while
    // 16 MiB written out in full would take 32768.
    EXPECT_LT(copied.st_blocks * 512, 1 << 20); // still sparse, not 16 MiB of zeros
}
