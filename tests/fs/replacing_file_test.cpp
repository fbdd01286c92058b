// ReplacingFile: the old file stays whole until commit() renames the new one over it; an uncommitted
// file leaves nothing behind; the first write error sticks.

#include "fs_fixture.h"
#include "platform/fs/replacing_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::Durability;
using platform::fs::Replace;
using platform::fs::ReplacingFile;
using platform::fs::UniqueFd;

namespace {

// O_DIRECTORY makes the open fail with ENOTDIR when the path names something other than a folder.
// The tests pass on only the descriptor, so the names they give are relative to this open folder.
UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

TEST(ReplacingFile, TheOldFileStaysUntilCommitThenTheNewOneHasItsName) {
    Sandbox box;
    const std::string target = box.file("d/doc", "old");
    const UniqueFd folder = openFolder(box.path("d"));
    for (const Durability durability : {Durability::Flushed, Durability::Unflushed, Durability::Batched}) {
        auto file = ReplacingFile::create(folder.get(), "doc", 0644);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.value().write("new", 3).ok());
        EXPECT_EQ(contentOf(target), "old");
        // The waiting file's own name is not part of the test, so only the count is checked here.
        EXPECT_EQ(namesIn(box.path("d")).size(), 2u) << "the new file waits beside the old one";
        ASSERT_TRUE(file.value().commit(Replace::Yes, durability).ok());
        EXPECT_EQ(contentOf(target), "new");
        EXPECT_EQ(namesIn(box.path("d")), (std::multiset<std::string>{"doc"}));
        // Puts the old content back for the next durability. Without it the next round would start
        // from "new" and its check for "old" before the commit would fail.
        box.file("d/doc", "old");
    }
}

TEST(ReplacingFile, AFileNotCommittedLeavesNothingBehind) {
    Sandbox box;
    const std::string target = box.file("d/doc", "old");
    const UniqueFd folder = openFolder(box.path("d"));
    {
        // The inner scope ends this file's life with neither commit() nor cancel(), so its
        // destructor has to do the cleaning up.
        auto dropped = ReplacingFile::create(folder.get(), "doc", 0644);
        ASSERT_TRUE(dropped.ok());
        ASSERT_TRUE(dropped.value().write("lost", 4).ok());
    }
    auto cancelled = ReplacingFile::create(folder.get(), "doc", 0644);
    ASSERT_TRUE(cancelled.ok());
    ASSERT_TRUE(cancelled.value().finish(Durability::Unflushed).ok());
    cancelled.value().cancel();
    // Replace::Yes rules out the taken name as the reason for the failure.
    EXPECT_FALSE(cancelled.value().commit(Replace::Yes, Durability::Flushed).ok())
        << "nothing left to commit";
    // `cancelled` is still in scope, so its file must have gone before its destructor runs.
    EXPECT_EQ(namesIn(box.path("d")), (std::multiset<std::string>{"doc"}));
    EXPECT_EQ(contentOf(target), "old");

    // Without leave to replace, a taken name fails the commit, and the new file goes.
    auto refused = ReplacingFile::create(folder.get(), "doc", 0644);
    ASSERT_TRUE(refused.ok());
    const auto put = refused.value().commit(Replace::No, Durability::Unflushed);
    ASSERT_FALSE(put.ok());
    EXPECT_EQ(put.error().code, EEXIST);
    // `refused` is alive here too: the failed commit itself has to remove the file.
    EXPECT_EQ(namesIn(box.path("d")), (std::multiset<std::string>{"doc"}));
}

TEST(ReplacingFile, TheFirstWriteErrorSticksAndTheOldFileStays) {
    Sandbox box;
    FullDisk disk(box, 64u << 10);
    const std::string target = disk.folder() + "/doc";
    // box.file() takes a path relative to the sandbox, so the root and its slash are cut off: with
    // root "/r" and target "/r/v/doc" this passes "v/doc".
    box.file(target.substr(box.root().size() + 1), "old");
    const UniqueFd folder = openFolder(disk.folder());
    auto file = ReplacingFile::create(folder.get(), "doc", 0644);
    ASSERT_TRUE(file.ok());
    // 256 KiB against a limit of 64 KiB, so the write cannot fit whole.
    const std::string big(256u << 10, 'x');
    const auto first = file.value().write(big.data(), big.size());
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().code, disk.code());
    // A small write would fit now that the first failed part-way; it must not make the file look whole.
    const auto later = file.value().write("y", 1);
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.error().code, disk.code());
    const auto put = file.value().commit(Replace::Yes, Durability::Flushed);
    ASSERT_FALSE(put.ok());
    EXPECT_EQ(put.error().code, disk.code());
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(namesIn(disk.folder()), (std::multiset<std::string>{"doc"}));
}

TEST(ReplacingFile, ANameBelowTheFolderIsNeverReachedThroughALink) {
    Sandbox box;
    box.file("outside/x3", "theirs");
    box.folder("root");
    // Followed, "a/x3" would lead to the existing outside/x3.
    box.link("root/a", box.path("outside"));
    const auto before = snapshot(box.path("outside"));
    const UniqueFd root = openFolder(box.path("root"));
    const struct {
        const char* label;
        // Each call is stored and made in the loop, so a failure is reported under its row's
        // label.
        std::function<platform::fs::SystemResult<ReplacingFile>()> make;
    } rows[] = {
        {"create", [&] { return ReplacingFile::create(root.get(), "a/x3", 0644); }},
        {"without a name", [&] { return ReplacingFile::createUnnamed(root.get(), "a/x3", 0644); }},
        {"an entry", [&] {
             return ReplacingFile::createEntry(root.get(), "a/x3", [](int folder, const char* name) {
                 return platform::fs::system::symlinkat("t", folder, name);
             });
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto made = row.make();
        ASSERT_FALSE(made.ok());
        // Which code comes depends on how the link is refused: on Linux, O_NOFOLLOW alone gives
        // ELOOP, together with O_DIRECTORY it gives ENOTDIR.
        EXPECT_TRUE(made.error().code == ENOTDIR || made.error().code == ELOOP) << made.error().code;
        // Comparing the whole folder also catches a stray file left beside x3 by a call that
        // failed.
        EXPECT_EQ(snapshot(box.path("outside")), before);
    }
}
