// MoveFile and MoveFolder: into an existing folder, never over a file or a folder with contents;
// across volumes the source goes last.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;

// The destinations take three forms: a folder with the separator, a path that does not exist yet,
// and a link to a folder. The link must be followed, so that "h" lands inside "b" and shows up in
// the snapshot below.
TEST(MoveFile, IntoAFolderOrToANewName) {
    Sandbox box;
    box.file("a/f", "one");
    box.file("a/g", "two");
    box.file("a/h", "three");
    box.folder("b");
    box.link("to-b", "b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("a/f")), q(box.path("b/")))), "ok");
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("a/g")), q(box.path("b/renamed")))), "ok");
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("a/h")), q(box.path("to-b")))),
              "ok"); // a folder, through a link
    // A snapshot maps each path below the folder to mode, kind and content. Comparing the whole
    // map also catches an entry in "b" that should not be there.
    EXPECT_EQ(snapshot(box.path("b")),
              (std::map<std::string, std::string>{
                  {"f", "644 file one"}, {"renamed", "644 file two"}, {"h", "644 file three"}}));
    EXPECT_TRUE(namesIn(box.path("a")).empty());
}

TEST(MoveFile, OntoAnythingThatExistsFailsAndMovesNothing) {
    Sandbox box;
    box.file("a/f", "mine");
    box.file("b/f", "theirs");
    box.file("c/f/f", "theirs too");
    // One snapshot serves all six rounds, because each refusal must leave "a/f" in place as the
    // source of the next.
    const auto before = snapshot(box.root());
    // The named file, a folder holding one of its name (with and without the separator), itself, and
    // the folder that holds it.
    for (const std::string& destination :
         {box.path("b/f"), box.path("b/"), box.path("b"), box.path("c/f"), box.path("a/f"), box.path("a")}) {
        SCOPED_TRACE(destination);
        const auto result = FileSystemObject().MoveFile(q(box.path("a/f")), q(destination));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EEXIST);
        // The message quotes the destination as the caller gave it, even when the clash is one
        // level down: for "c/f" the taken name is "c/f/f", yet the text says "c/f".
        EXPECT_EQ(result.error().text(),
                  "Cannot move \"" + box.path("a/f") + "\" to \"" + destination + "\": File already exists");
    }
    EXPECT_EQ(snapshot(box.root()), before);
    EXPECT_EQ(FileSystemObject().MoveFile(q(box.path("a/")), q(box.path("b/"))).error().code(), EISDIR);
}

TEST(MoveFolder, RefusesItselfItsOwnFolderAndTakenNamesBeforeMovingAnything) {
    Sandbox box;
    box.file("a/sub/f", "x");
    box.file("full/a/something", "theirs");
    box.file("holder/a", "a file of that name");
    const auto before = snapshot(box.root());
    // The first four rows share EINVAL, so the text tells the root's case from the three inside
    // the source. "a/new" does not exist, so that refusal has to come from where the path lies,
    // not from what is found there. Moving "a" into the root would only give it the path it
    // already has. For "full" and "holder/" the clash is with the entry "a" inside them.
    const struct {
        std::string destination;
        int code;
        const char* says;
    } rows[] = {
        {box.path("a"), EINVAL, "into itself"},
        {box.path("a/sub/"), EINVAL, "into itself"},
        {box.path("a/new"), EINVAL, "into itself"},
        {box.root(), EINVAL, "already holds it"},
        {box.path("full"), ENOTEMPTY, "is a folder that is not empty"},
        {box.path("holder/"), EEXIST, "File already exists"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.destination);
        const auto result = FileSystemObject().MoveFolder(q(box.path("a")), q(row.destination));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), row.code);
        EXPECT_THAT(result.error().text(), HasSubstr(row.says));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

// The same folder travels from "a" to "b/a", "c/a" and "renamed". Each move starts where the last
// one ended, so a failed one ends the test.
TEST(MoveFolder, WithinAVolumeGoesIntoAnExistingFolderOrTakesANewName) {
    Sandbox box;
    box.file("a/sub/f", "x");
    box.folder("b");
    box.folder("c/a");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.MoveFolder(q(box.path("a")), q(box.path("b")))), "ok");
    EXPECT_EQ(contentOf(box.path("b/a/sub/f")), "x");
    EXPECT_FALSE(exists(box.path("a")));
    // An empty folder of its name gives way, as with mv.
    ASSERT_EQ(outcome(fso.MoveFolder(q(box.path("b/a")), q(box.path("c/")))), "ok");
    // The file is at "c/a/sub/f" and not at "c/a/a/sub/f": the empty folder is replaced, not
    // entered.
    EXPECT_EQ(contentOf(box.path("c/a/sub/f")), "x");
    ASSERT_EQ(outcome(fso.MoveFolder(q(box.path("c/a")), q(box.path("renamed")))), "ok");
    EXPECT_EQ(contentOf(box.path("renamed/sub/f")), "x");
    EXPECT_TRUE(namesIn(box.path("b")).empty());
    EXPECT_TRUE(namesIn(box.path("c")).empty());
}

TEST(MoveFolder, AcrossVolumesCopiesEverythingThenRemovesTheSource) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    box.file("src/f", "content", 0640);
    box.file("src/sub/g", "more", 0600);
    ::link(box.path("src/f").c_str(), box.path("src/sub/hard").c_str());
    box.link("src/sub/link", "../f");
    box.folder("src/sub", 0710);
    setMtime(box.path("src/sub/g"), 700000000);
    // Set once the entries of "sub" exist, since adding one would change the folder's time to now.
    // The copy is bound by the same order: it can keep this time only by applying it after the
    // folder is filled.
    setMtime(box.path("src/sub"), 700000001);
    const auto before = snapshot(box.path("src"));

    ASSERT_EQ(outcome(FileSystemObject().MoveFolder(q(box.path("src")), q(other.folder() + "/"))), "ok");
    EXPECT_FALSE(exists(box.path("src")));
    const std::string moved = other.folder() + "/src";
    EXPECT_EQ(snapshot(moved), before);
    // Times are checked apart, because a snapshot entry does not show them.
    EXPECT_EQ(mtimeOf(moved + "/sub").tv_sec, 700000001);
    EXPECT_EQ(mtimeOf(moved + "/sub/g").tv_sec, 700000000);
    struct stat f, hard;
    ::stat((moved + "/f").c_str(), &f);
    ::stat((moved + "/sub/hard").c_str(), &hard);
    // Two separate copies would have the same content and mode and still match the snapshot. Only
    // the shared inode number shows that the names in two folders are one file.
    EXPECT_EQ(f.st_ino, hard.st_ino) << "hard links stay linked";
}

TEST(MoveFile, AcrossVolumesKeepsContentModeAndTime) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    const std::string source = box.file("f", "content", 0604);
    setMtime(source, 600000000);
    box.link("l", "f");
    ASSERT_EQ(outcome(FileSystemObject().MoveFile(q(source), q(other.folder() + "/"))), "ok");
    // "f" has already left the box, so "l" now points at nothing. The move has to carry the link
    // itself, with its target text unchanged, and not open what it names.
    ASSERT_EQ(outcome(FileSystemObject().MoveFile(q(box.path("l")), q(other.folder() + "/l2"))), "ok");
    EXPECT_FALSE(exists(source));
    EXPECT_FALSE(exists(box.path("l")));
    EXPECT_EQ(contentOf(other.folder() + "/f"), "content");
    EXPECT_EQ(modeOf(other.folder() + "/f"), 0604u);
    EXPECT_EQ(mtimeOf(other.folder() + "/f").tv_sec, 600000000);
    EXPECT_EQ(snapshot(other.folder())["l2"], "777 link f");
    EXPECT_EQ(namesIn(other.folder()), (std::multiset<std::string>{"f", "l2"}));
}

TEST(MoveFolder, AcrossVolumesTakesThePlaceOfAnEmptyFolderOnlyAndLeavesNoTraceWhenRefused) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    box.file("src/f", "content");
    const auto before = snapshot(box.path("src"));
    ::mkdir((other.folder() + "/src").c_str(), 0755);
    ::mkdir((other.folder() + "/full").c_str(), 0755);
    ::mkdir((other.folder() + "/full/src").c_str(), 0755);
    const std::string theirs = other.folder() + "/full/src/theirs";
    ::close(::open(theirs.c_str(), O_WRONLY | O_CREAT, 0644));

    // The place wanted is "full/src", which holds "theirs". The listings below must show neither a
    // lost file nor a temporary entry beside it.
    const auto refused = FileSystemObject().MoveFolder(q(box.path("src")), q(other.folder() + "/full"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), ENOTEMPTY);
    EXPECT_EQ(snapshot(box.path("src")), before);
    EXPECT_EQ(namesIn(other.folder() + "/full/src"), (std::multiset<std::string>{"theirs"}));
    EXPECT_EQ(namesIn(other.folder() + "/full"), (std::multiset<std::string>{"src"}));

    // Without a separator the existing folder is still entered, and the empty "src" made above
    // gives way.
    ASSERT_EQ(outcome(FileSystemObject().MoveFolder(q(box.path("src")), q(other.folder()))), "ok");
    EXPECT_FALSE(exists(box.path("src")));
    EXPECT_EQ(snapshot(other.folder() + "/src"), before);
    EXPECT_EQ(namesIn(other.folder()), (std::multiset<std::string>{"full", "src"}))
        << "nothing set aside is left";
}
