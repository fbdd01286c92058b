// MoveFile and MoveFolder: never onto something that exists; across volumes the source goes last.

#include "fs_fixture.h"
#include "platform/bridge/error_text.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;

TEST(MoveFile, IntoAFolderOrToANewName) {
    Sandbox box;
    box.file("a/f", "one");
    box.file("a/g", "two");
    box.folder("b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("a/f")), q(box.path("b/")))), "ok");
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("a/g")), q(box.path("b/renamed")))), "ok");
    EXPECT_EQ(snapshot(box.path("b")),
              (std::map<std::string, std::string>{{"f", "644 file one"}, {"renamed", "644 file two"}}));
    EXPECT_TRUE(namesIn(box.path("a")).empty());
}

TEST(MoveFile, OntoAnythingThatExistsFailsAndMovesNothing) {
    Sandbox box;
    box.file("a/f", "mine");
    box.file("b/f", "theirs");
    box.folder("c/f");
    const auto before = snapshot(box.root());
    for (const std::string& destination :
         {box.path("b/f"), box.path("b/"), box.path("c/f"), box.path("a/f")}) {
        SCOPED_TRACE(destination);
        const auto result = FileSystemObject().MoveFile(q(box.path("a/f")), q(destination));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EEXIST);
        EXPECT_EQ(platform::errorText(result.error()), QStringLiteral("Cannot move \"%1\" to \"%2\": File already exists")
                                             .arg(q(box.path("a/f")), q(destination)));
    }
    EXPECT_EQ(snapshot(box.root()), before);
    EXPECT_EQ(FileSystemObject().MoveFile(q(box.path("a/")), q(box.path("b/"))).error().code(), EISDIR);
}

TEST(MoveFolder, WithinAVolumeRenamesAndRefusesExistingTargetsAndItself) {
    Sandbox box;
    box.file("a/sub/f", "x");
    box.folder("b");
    box.folder("taken");
    FileSystemObject fso;
    EXPECT_EQ(fso.MoveFolder(q(box.path("a")), q(box.path("taken"))).error().code(), EEXIST);
    EXPECT_EQ(fso.MoveFolder(q(box.path("a")), q(box.path("a/sub/"))).error().code(), EINVAL);
    EXPECT_EQ(fso.MoveFolder(q(box.path("a")), q(box.path("a/new"))).error().code(), EINVAL);
    EXPECT_EQ(contentOf(box.path("a/sub/f")), "x");
    ASSERT_EQ(outcome(fso.MoveFolder(q(box.path("a")), q(box.path("b/")))), "ok");
    EXPECT_EQ(contentOf(box.path("b/a/sub/f")), "x");
    EXPECT_FALSE(exists(box.path("a")));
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
    setMtime(box.path("src/sub"), 700000001);
    const auto before = snapshot(box.path("src"));

    ASSERT_EQ(outcome(FileSystemObject().MoveFolder(q(box.path("src")), q(other.folder() + "/"))), "ok");
    EXPECT_FALSE(exists(box.path("src")));
    const std::string moved = other.folder() + "/src";
    EXPECT_EQ(snapshot(moved), before);
    EXPECT_EQ(mtimeOf(moved + "/sub").tv_sec, 700000001);
    EXPECT_EQ(mtimeOf(moved + "/sub/g").tv_sec, 700000000);
    struct stat f, hard;
    ::stat((moved + "/f").c_str(), &f);
    ::stat((moved + "/sub/hard").c_str(), &hard);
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
    ASSERT_EQ(outcome(FileSystemObject().MoveFile(q(box.path("l")), q(other.folder() + "/l2"))), "ok");
    EXPECT_FALSE(exists(source));
    EXPECT_FALSE(exists(box.path("l")));
    EXPECT_EQ(contentOf(other.folder() + "/f"), "content");
    EXPECT_EQ(modeOf(other.folder() + "/f"), 0604u);
    EXPECT_EQ(mtimeOf(other.folder() + "/f").tv_sec, 600000000);
    EXPECT_EQ(snapshot(other.folder())["l2"], "777 link f");
    EXPECT_EQ(namesIn(other.folder()), (std::multiset<std::string>{"f", "l2"}));
}
