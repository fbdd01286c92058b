// CopyFolder: a new folder, or into an existing one under its own name (merging with a folder of that
// name); links, modes, times; never into itself or the folder that holds it.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

namespace {

// A small tree with what a real one holds: nested folders, odd modes, old times and links of each kind.
void makeTree(const Sandbox& box, const std::string& at) {
    box.file(at + "/top.txt", "top", 0640);
    box.file(at + "/empty", "", 0600);
    box.file(at + "/sub/deep/leaf", "leaf", 0755);
    box.file(at + "/sub/ro", "read only", 0444);
    box.folder(at + "/emptydir", 0700);
    box.link(at + "/sub/to-file", "../top.txt");
    box.link(at + "/sub/to-folder", "deep");
    box.link(at + "/sub/loop", "../sub"); // a loop if followed
    box.link(at + "/sub/self", "self");   // a loop onto itself
    box.link(at + "/dangling", "/nonexistent/x");
    ::mkfifo(box.path(at + "/pipe").c_str(), 0620);
    box.folder(at + "/sub", 0750);
    setMtime(box.path(at + "/sub/deep/leaf"), 900000000);
    setMtime(box.path(at + "/sub/deep"), 900000001);
    setMtime(box.path(at + "/sub"), 900000002);
}

} // namespace

TEST(CopyFolder, ToANewFolderCopiesEverythingAsItIs) {
    Sandbox box;
    makeTree(box, "src");
    box.folder("dst");
    const auto before = snapshot(box.path("src"));
    FileSystemObject fso;
    // The window's two forms: a destination that does not exist yet, and a folder plus separator.
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("src")), q(box.path("dst/copy")), Overwrite::Yes)), "ok");
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("src")), q(box.path("dst/")), Overwrite::Yes)), "ok");
    EXPECT_EQ(snapshot(box.path("dst/copy")), before);
    EXPECT_EQ(snapshot(box.path("dst/src")), before);
    EXPECT_EQ(snapshot(box.path("src")), before);
    EXPECT_EQ(modeOf(box.path("dst/copy")), modeOf(box.path("src")));
    for (const char* entry : {"sub", "sub/deep", "sub/deep/leaf"}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(mtimeOf(box.path(std::string("dst/copy/") + entry)).tv_sec,
                  mtimeOf(box.path(std::string("src/") + entry)).tv_sec);
    }
}

TEST(CopyFolder, IntoAnExistingFolderUnderItsOwnNameMergingWithOneOfThatName) {
    Sandbox box;
    box.file("src/same", "new");
    box.file("src/sub/inner", "new inner");
    box.file("dst/unrelated", "kept");
    box.file("dst/src/same", "old");
    box.file("dst/src/only-here", "kept");
    box.file("dst/src/sub/other", "kept too");
    FileSystemObject fso;

    const auto before = snapshot(box.path("dst"));
    const auto refused = fso.CopyFolder(q(box.path("src")), q(box.path("dst")), Overwrite::No);
    EXPECT_EQ(refused.error().code(), EEXIST);
    EXPECT_EQ(snapshot(box.path("dst")), before) << "nothing of the refused copy stays";

    const std::map<std::string, std::string> merged = {
        {"src", "755 folder"},
        {"src/only-here", "644 file kept"},
        {"src/same", "644 file new"},
        {"src/sub", "755 folder"},
        {"src/sub/inner", "644 file new inner"},
        {"src/sub/other", "644 file kept too"},
        {"unrelated", "644 file kept"},
    };
    // The To pane's open folder as the window passes it, and the same with the separator.
    for (const std::string& destination : {box.path("dst"), box.path("dst/")}) {
        SCOPED_TRACE(destination);
        ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("src")), q(destination), Overwrite::Yes)), "ok");
        EXPECT_EQ(snapshot(box.path("dst")), merged);
        EXPECT_EQ(namesIn(box.path("dst/src")).count("same"), 1u) << "no set-aside file left";
    }
}

TEST(CopyFolder, IntoItselfOrBelowFailsBeforeWritingAnything) {
    Sandbox box;
    box.file("a/f");
    box.folder("a/sub/deeper");
    box.link("alias", "a");
    const auto before = snapshot(box.root());
    const std::string destinations[] = {
        box.path("a"),
        box.path("a/"),
        box.path("a/sub"),
        box.path("a/sub/new"),
        box.path("a/sub/deeper/"),
        box.path("alias/sub"),
        box.path("a/../a"),
        box.root(), // the folder that already holds it
    };
    for (const std::string& destination : destinations) {
        SCOPED_TRACE(destination);
        const auto result = FileSystemObject().CopyFolder(q(box.path("a")), q(destination), Overwrite::Yes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EINVAL);
        EXPECT_THAT(result.error().text(),
                    destination == box.root() ? HasSubstr("already holds it") : HasSubstr("into itself"));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

TEST(CopyFolder, ConflictsBetweenFilesAndFoldersFailAndUndoTheCopy) {
    Sandbox box;
    box.file("src/a-new-file", "x");
    box.file("src/clash", "file in source");
    box.folder("dst/src/clash");
    const auto before = snapshot(box.path("dst"));
    const auto result = FileSystemObject().CopyFolder(q(box.path("src")), q(box.path("dst")), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), EEXIST);
    EXPECT_EQ(snapshot(box.path("dst")), before);

    box.file("file-target");
    EXPECT_EQ(FileSystemObject()
                  .CopyFolder(q(box.path("src")), q(box.path("file-target")), Overwrite::Yes)
                  .error()
                  .code(),
              EEXIST);
    EXPECT_EQ(
        FileSystemObject().CopyFolder(q(box.path("none")), q(box.path("dst")), Overwrite::Yes).error().code(),
        ENOENT);
}

TEST(CopyFolder, ReplacementsWaitUntilTheWholeCopyHasSucceeded) {
    Sandbox box;
    box.file("src/1-replaced", "new");
    box.file("src/2-readonly-clash", "new");
    box.file("dst/src/1-replaced", "old");
    box.file("dst/src/2-readonly-clash", "old", 0444);
    const auto before = snapshot(box.path("dst"));
    const auto result = FileSystemObject().CopyFolder(q(box.path("src")), q(box.path("dst")), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), EACCES);
    // Whichever order the folder lists them in, the replaceable file is still the old one.
    EXPECT_EQ(snapshot(box.path("dst")), before);
}
