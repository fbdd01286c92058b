// Failures part-way: a full disk, an unreadable file, a cancel. Each leaves nothing of ours behind,
// keeps what was there, and says what failed.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;
using platform::fs::Progress;

namespace {

// 256 KiB, that is 262144 bytes: the size of the small tmpfs, or the largest file allowed when
// there is none.
constexpr std::size_t kVolume = 256u << 10;

// Twice the limit, 524288 bytes, so the write has to fail whether the volume or the single file is
// what is limited.
std::string bigContent() {
    return std::string(kVolume * 2, 'x');
}

// Asks for a cancel once either threshold is reached. advanced() sets the flag and
// cancelRequested() only reports it, so the stop takes effect when the operation next asks.
class CancelAfter final : public Progress {
public:
    // The default for bytes is out of reach, so with one argument only the item count matters.
    explicit CancelAfter(std::uint64_t items, std::uint64_t bytes = UINT64_MAX)
        : m_items(items), m_bytes(bytes) {}
    void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) override {
        ++calls;
        // Worked out anew on each report, not latched: it stays true as long as the reported
        // counts do not go down.
        m_stop = itemsDone >= m_items || bytesDone >= m_bytes;
    }
    bool cancelRequested() const override { return m_stop; }
    int calls = 0;

private:
    std::uint64_t m_items;
    std::uint64_t m_bytes;
    bool m_stop = false;
};

} // namespace

TEST(FullDisk, CopyFileLeavesTheOldFileAndNoPartialCopy) {
    Sandbox box;
    const std::string source = box.file("big", bigContent());
    // The big source is written before this line because, without root, the limit binds every file
    // this process writes and would cut the source short as well.
    FullDisk disk(box, kVolume);
    // file() takes a path relative to the sandbox, so the root and its slash are cut off: with
    // root "/tmp/x", "/tmp/x/small-volume" becomes "small-volume", and the file is
    // "small-volume/big".
    const std::string old = box.file(disk.folder().substr(box.root().size() + 1) + "/big", "old");
    const auto result = FileSystemObject().CopyFile(q(source), q(disk.folder() + "/"), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), disk.code());
    EXPECT_EQ(result.error().text(), "Cannot copy \"" + source + "\" to \"" + disk.folder() +
                                         "/\": " + strerrordesc_np(disk.code()));
    EXPECT_EQ(contentOf(old), "old");
    // Exactly one name: a temporary file left beside the old one would show up here.
    EXPECT_EQ(namesIn(disk.folder()), (std::multiset<std::string>{"big"}));
}

// The small files fit and the big one does not, so the failure comes from inside the tree and
// whatever was already copied has to be undone.
TEST(FullDisk, CopyFolderRemovesTheHalfMadeCopy) {
    Sandbox box;
    box.file("src/a/small", "fits");
    box.file("src/b/big", bigContent());
    box.file("src/c/small", "never reached");
    FullDisk disk(box, kVolume);
    box.file(disk.folder().substr(box.root().size() + 1) + "/already-there", "kept");
    const auto before = snapshot(disk.folder());
    // An existing folder with a trailing slash, a name that does not exist yet, and an existing
    // folder without the slash. Each run relies on the one before it having left the volume as it
    // was.
    for (const std::string& destination : {disk.folder() + "/", disk.folder() + "/new", disk.folder()}) {
        SCOPED_TRACE(destination);
        const auto result = FileSystemObject().CopyFolder(q(box.path("src")), q(destination), Overwrite::Yes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), disk.code());
        // The failing file is named when it is not a path the call was given.
        EXPECT_THAT(result.error().text(), HasSubstr(box.path("src/b/big")));
        // Compares names, modes and contents, so it also shows that the folder "new" is gone and
        // that already-there was not touched.
        EXPECT_EQ(snapshot(disk.folder()), before);
    }
}

TEST(FullDisk, MoveAcrossVolumesKeepsTheSourceWhole) {
    Sandbox box;
    FullDisk disk(box, kVolume);
    // Without root the limited folder lies on the sandbox's own volume, where a move can be a
    // plain rename that writes no data and never meets the limit.
    if (!runningAsRoot())
        GTEST_SKIP() << "a full second volume needs root to mount";
    box.file("src/a", "x");
    box.file("src/sub/big", bigContent());
    const auto before = snapshot(box.path("src"));
    // The file's move runs on the same source after the folder's has failed, so it also needs that
    // source to be intact.
    for (const bool folder : {true, false}) {
        const auto result =
            folder ? FileSystemObject().MoveFolder(q(box.path("src")), q(disk.folder() + "/"))
                   : FileSystemObject().MoveFile(q(box.path("src/sub/big")), q(disk.folder() + "/"));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), ENOSPC);
        EXPECT_EQ(snapshot(box.path("src")), before);
        EXPECT_TRUE(namesIn(disk.folder()).empty());
    }
}

TEST(Unreadable, AFileThatCannotBeReadFailsTheCopyAndUndoesIt) {
    Sandbox box;
    box.file("src/1-readable", "x");
    // Mode 0000 denies reading even to the owner. Root is not bound by it, hence unprivileged()
    // below.
    box.file("src/2-secret", "x", 0000);
    box.file("src/3-readable", "x");
    box.folder("dst");
    // Only the destination changes owner: the child must be able to write there, while the secret
    // file stays out of its reach.
    giveToNobody(box.path("dst"));
    // Asks the system instead of trusting the mode bits, since a user other than root may still
    // hold rights that override them.
    if (!runningAsRoot() && ::access(box.path("src/2-secret").c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user can read anything";
    const std::string result = unprivileged([&] {
        return outcome(
            FileSystemObject().CopyFolder(q(box.path("src")), q(box.path("dst/")), Overwrite::Yes));
    });
    EXPECT_EQ(result, "Cannot copy \"" + box.path("src") + "\" to \"" + box.path("dst/") +
                          "\": Permission denied (reading \"" + box.path("src") + "/2-secret\")");
    EXPECT_TRUE(namesIn(box.path("dst")).empty());
}

TEST(Unreadable, ADestinationWeMayNotWriteFailsWithTheReason) {
    Sandbox box;
    const std::string source = box.file("f", "x");
    // Mode 0555 lets anyone list and enter the folder, but nobody without special rights can
    // create a name in it.
    box.folder("locked", 0555);
    if (!runningAsRoot() && ::access(box.path("locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user can write anywhere";
    const std::string result = unprivileged([&] {
        return outcome(FileSystemObject().CopyFile(q(source), q(box.path("locked/")), Overwrite::Yes));
    });
    // No file is named in brackets here, unlike in the folder copy above, as the message already
    // holds both paths of the call.
    EXPECT_EQ(result, "Cannot copy \"" + source + "\" to \"" + box.path("locked/") + "\": Permission denied");
    EXPECT_TRUE(namesIn(box.path("locked")).empty());
}

// Five of twenty items are allowed, so the cancel comes with part of the tree done, and the
// snapshot must then match as after a failed copy.
TEST(Cancel, StopsACopyLikeAFailureAndIsReportedAsCancelled) {
    Sandbox box;
    for (int i = 0; i < 20; ++i)
        box.file("src/f" + std::to_string(i), "x");
    box.file("dst/f3", "old");
    const auto before = snapshot(box.path("dst"));
    for (const std::string& destination : {box.path("dst/"), box.path("dst")}) {
        SCOPED_TRACE(destination);
        CancelAfter progress(5);
        const auto result =
            FileSystemObject(&progress).CopyFolder(q(box.path("src")), q(destination), Overwrite::Yes);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().isCancelled());
        // The flag cannot be set before five items are reported, so fewer calls would mean that
        // the copy stopped for another reason.
        EXPECT_GE(progress.calls, 5);
        EXPECT_EQ(snapshot(box.path("dst")), before);
    }
}

// The item threshold is out of reach and the byte threshold is 1, so the first report with any
// bytes done asks for the stop. One call in total shows that the copy asked before going on with
// the rest of the 40 MiB.
TEST(Cancel, StopsALargeFileBetweenChunks) {
    Sandbox box;
    const std::string source = box.file("big", std::string(40u << 20, 'y'));
    box.folder("dst");
    CancelAfter progress(UINT64_MAX, 1);
    const auto result = FileSystemObject(&progress).CopyFile(q(source), q(box.path("dst/")), Overwrite::Yes);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
    EXPECT_EQ(progress.calls, 1);
    EXPECT_TRUE(namesIn(box.path("dst")).empty());
}

// The cancel falls while files are still being copied, which is before any source entry may be
// removed. The source therefore has to be whole and the other volume empty.
TEST(Cancel, AMoveAcrossVolumesThatIsStoppedKeepsTheSource) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    for (int i = 0; i < 20; ++i)
        box.file("src/f" + std::to_string(i), "x");
    const auto before = snapshot(box.path("src"));
    CancelAfter progress(5);
    const auto result = FileSystemObject(&progress).MoveFolder(q(box.path("src")), q(other.folder() + "/"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
    EXPECT_EQ(snapshot(box.path("src")), before);
    EXPECT_TRUE(namesIn(other.folder()).empty());
}
