// Names are bytes and literal: not UTF-8, wildcard characters, the window's doubled separators.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Force;
using platform::fs::Overwrite;

TEST(Names, NotUtf8WorksForEveryCall) {
    Sandbox box;
    const std::string odd = "caf\xe9-\xff\xfe";  // Latin-1 and bytes no encoding allows
    // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF after it; 0x28, an opening
    // parenthesis, is outside that range.
    const std::string oddFolder = "d\xc3\x28ir"; // a broken two-byte sequence
    box.file("a/" + odd, "content");
    box.file("a/" + oddFolder + "/" + odd, "inner");
    box.folder("b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(box.path("a/" + odd)), q(box.path("b/")), Overwrite::Yes)), "ok");
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("a/" + oddFolder)), q(box.path("b/")), Overwrite::Yes)),
              "ok");
    EXPECT_EQ(contentOf(box.path("b/" + odd)), "content");
    EXPECT_EQ(contentOf(box.path("b/" + oddFolder + "/" + odd)), "inner");

    // Source and new name both carry the raw bytes, with only a "2" added. The deletes below find
    // their entries only if the moves kept those bytes unchanged.
    ASSERT_EQ(outcome(fso.MoveFile(q(box.path("b/" + odd)), q(box.path("b/" + odd + "2")))), "ok");
    ASSERT_EQ(outcome(fso.MoveFolder(q(box.path("b/" + oddFolder)), q(box.path("b/" + oddFolder + "2")))),
              "ok");
    ASSERT_EQ(outcome(fso.DeleteFile(q(box.path("b/" + odd + "2")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.DeleteFolder(q(box.path("b/" + oddFolder + "2")), Force::No)), "ok");
    EXPECT_TRUE(namesIn(box.path("b")).empty());

    // A failure quotes the path with the same bytes.
    const auto missing = fso.DeleteFile(q(box.path("b/" + odd)), Force::No);
    EXPECT_EQ(missing.error().text(),
              "Cannot delete \"" + box.path("b/" + odd) + "\": No such file or directory");
}

TEST(Names, WildcardCharactersAreOrdinaryCharacters) {
    Sandbox box;
    box.file("a/*", "star");
    box.file("a/?", "question");
    box.file("a/x.txt", "other");
    box.folder("a/*dir");
    box.file("a/*dir/inside");
    box.folder("a/real-dir");
    box.folder("b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(box.path("a/*")), q(box.path("b/")), Overwrite::Yes)), "ok");
    // Taken as a pattern, "*" would have brought "?" and "x.txt" along.
    EXPECT_EQ(namesIn(box.path("b")), (std::multiset<std::string>{"*"}));
    ASSERT_EQ(outcome(fso.DeleteFile(q(box.path("a/*")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.DeleteFile(q(box.path("a/?")), Force::No)), "ok");
    // This folder has a file in it and still goes with Force::No. As a pattern "*dir" would also
    // match "real-dir", which the listing below expects to survive.
    ASSERT_EQ(outcome(fso.DeleteFolder(q(box.path("a/*dir")), Force::No)), "ok");
    EXPECT_EQ(namesIn(box.path("a")), (std::multiset<std::string>{"real-dir", "x.txt"}));
    // The pattern would match "x.txt", but no file is literally called "*.txt".
    EXPECT_EQ(fso.DeleteFile(q(box.path("a/*.txt")), Force::No).error().code(), ENOENT);
    EXPECT_TRUE(exists(box.path("a/x.txt")));
}

TEST(Names, DoubledAndTrailingSeparatorsAsTheWindowFormsThem) {
    Sandbox box;
    box.file("a/f", "x");
    box.folder("b");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(box.path("a//f")), q(box.path("b//")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(box.path("b/f")), "x");
    // The doubled separator still means "into b", so the copy lands at "b/a".
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("a")), q(box.path("b//")), Overwrite::Yes)), "ok");
    EXPECT_EQ(contentOf(box.path("b/a/f")), "x");
    // ".." and "." at the end name no entry of their folder: refused rather than guessed at.
    EXPECT_EQ(fso.DeleteFolder(q(box.path("b/a/..")), Force::Yes).error().code(), EINVAL);
    // "b" exists and "c" is free, so it is the form of the source path that causes the refusal.
    EXPECT_EQ(fso.MoveFolder(q(box.path("b/.")), q(box.path("c"))).error().code(), EINVAL);
    // "b/a/.." leads back to "b", so a delete that followed it would have taken this file too.
    // Force::Yes does not lift the refusal.
    EXPECT_TRUE(exists(box.path("b/a/f")));
}
