// A tree wide enough that several workers copy it at once: a cancel, a failure or a kill in the middle
// of the parallel walk leaves the destination as it was (or only what the next operation tidies up),
// the counts of the progress are exact, and a moved tree keeps its hard links across folders that
// different workers copied.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;
using platform::fs::Progress;

namespace {

constexpr int kFolders = 48;
constexpr int kFiles = 12;

// kFolders folders of kFiles files (and one folder below each), under `relative`; returns the bytes.
std::uint64_t wideTree(const Sandbox& box, const std::string& relative, const std::string& content = "data") {
    std::uint64_t bytes = 0;
    for (int f = 0; f < kFolders; ++f)
        for (int n = 0; n < kFiles; ++n) {
            const std::string folder = relative + "/d" + std::to_string(f) + (n % 2 ? "/sub" : "");
            box.file(folder + "/f" + std::to_string(n), content + std::to_string(n));
            bytes += content.size() + std::to_string(n).size();
        }
    return bytes;
}

// Records the last counts; asks to stop once `stopAt` items are done (never when 0).
class Counting final : public Progress {
public:
    explicit Counting(std::uint64_t stopAt = 0) : m_stopAt(stopAt) {}
    void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) override {
        EXPECT_GE(itemsDone, items) << "the counts only grow";
        bytes = bytesDone;
        items = itemsDone;
    }
    bool cancelRequested() const override { return m_stopAt != 0 && items >= m_stopAt; }
    std::uint64_t bytes = 0, items = 0;

private:
    std::uint64_t m_stopAt;
};

} // namespace

TEST(ParallelWalk, TheCountsOfACopyAndAMergeAreExact) {
    Sandbox box;
    const std::uint64_t bytes = wideTree(box, "src/tree");
    const std::uint64_t entries = kFolders * (kFiles + 2); // files, each folder and its "sub"
    box.folder("dst");
    for (const char* label : {"new folder", "merge over every file"}) {
        SCOPED_TRACE(label);
        Counting counts;
        ASSERT_EQ(outcome(FileSystemObject(&counts).CopyFolder(q(box.path("src/tree")), q(box.path("dst/")),
                                                               Overwrite::Yes)),
                  "ok");
        EXPECT_EQ(counts.bytes, bytes);
        EXPECT_EQ(counts.items, entries);
        EXPECT_EQ(snapshot(box.path("dst/tree")), snapshot(box.path("src/tree")));
    }
}

TEST(ParallelWalk, ACancelPartWayLeavesTheDestinationAsItWas) {
    Sandbox box;
    wideTree(box, "src/tree", "new");
    wideTree(box, "old/tree", "old");
    box.folder("dst");
    const struct {
        const char* label;
        std::string destination;
    } rows[] = {{"new folder", box.path("dst/")}, {"merge", box.path("old/")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto before = snapshot(box.root());
        Counting cancel(kFolders * kFiles / 3);
        const auto result = FileSystemObject(&cancel).CopyFolder(q(box.path("src/tree")), q(row.destination),
                                                                 Overwrite::Yes);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().isCancelled());
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

TEST(ParallelWalk, AFailureInOneWorkerStopsTheWalkAndUndoesIt) {
    Sandbox box;
    wideTree(box, "src/tree");
    // Room for all but this one.
    box.file("src/tree/d17/sub/big", std::string(8u << 20, 'x'));
    FullDisk disk(box, 4u << 20);
    const auto before = snapshot(disk.folder());
    const auto result = FileSystemObject().CopyFolder(q(box.path("src/tree")), q(disk.folder() + "/"), Overwrite::No);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), disk.code());
    EXPECT_THAT(result.error().text(), HasSubstr(strerrordesc_np(disk.code())));
    // Once the big file fills the volume, others may fail beside it: the message names one of them.
    EXPECT_THAT(result.error().text(), HasSubstr("(copying \"" + box.path("src/tree/d")));
    EXPECT_EQ(snapshot(disk.folder()), before);
}

TEST(ParallelWalk, AKillPartWayLeavesOnlyATemporaryFolderThatTheNextCopyRemoves) {
    Sandbox box;
    wideTree(box, "src/tree");
    box.folder("dst");
    killedPartWay(kFolders * kFiles / 2, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("dst/")), Overwrite::No);
    });
    const auto left = namesIn(box.path("dst"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->starts_with(".vostrel-"));
    ASSERT_EQ(outcome(FileSystemObject().CopyFolder(q(box.path("src/tree")), q(box.path("dst/")), Overwrite::No)),
              "ok");
    EXPECT_EQ(namesIn(box.path("dst")), (std::multiset<std::string>{"tree"}));
    EXPECT_EQ(snapshot(box.path("dst/tree")), snapshot(box.path("src/tree")));
}

TEST(ParallelWalk, AMoveAcrossVolumesKeepsHardLinksBetweenFoldersCopiedByDifferentWorkers) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    wideTree(box, "tree");
    for (int f = 1; f < kFolders; ++f)
        ASSERT_EQ(::link(box.path("tree/d0/f0").c_str(), box.path("tree/d" + std::to_string(f) + "/linked").c_str()), 0);
    ASSERT_EQ(outcome(FileSystemObject().MoveFolder(q(box.path("tree")), q(other.folder() + "/"))), "ok");
    EXPECT_FALSE(exists(box.path("tree")));
    struct stat first {};
    ASSERT_EQ(::stat((other.folder() + "/tree/d0/f0").c_str(), &first), 0);
    EXPECT_EQ(first.st_nlink, static_cast<nlink_t>(kFolders));
    for (int f = 1; f < kFolders; ++f) {
        struct stat linked {};
        ASSERT_EQ(::stat((other.folder() + "/tree/d" + std::to_string(f) + "/linked").c_str(), &linked), 0);
        EXPECT_EQ(linked.st_ino, first.st_ino);
    }
}
