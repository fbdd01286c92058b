// DeleteFile and DeleteFolder: read-only entries, volume roots, and refusals that remove nothing.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Force;

// Both files sit in a 0755 folder, where the system itself lets the owner unlink a 0444 file, so
// the EACCES has to come from a check in the library. That check also holds for root, whom
// permission bits do not bind.
TEST(DeleteFile, RemovesOneFileAndRefusesReadOnlyUnlessForced) {
    Sandbox box;
    box.file("a/f");
    box.file("a/ro", "keep", 0444);
    box.file("a/other");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.DeleteFile(q(box.path("a/f")), Force::No)), "ok");
    const auto refused = fso.DeleteFile(q(box.path("a/ro")), Force::No);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), EACCES);
    // The whole message is pinned, path and reason included, so a change of wording in the library
    // has to be made here too.
    EXPECT_EQ(refused.error().text(),
              "Cannot delete \"" + box.path("a/ro") + "\": Permission denied (the file is read-only)");
    EXPECT_TRUE(exists(box.path("a/ro")));
    ASSERT_EQ(outcome(fso.DeleteFile(q(box.path("a/ro")), Force::Yes)), "ok");
    // Comparing the full listing shows two things at once: the neighbour survived, and no
    // temporary or set-aside name was left in the folder.
    EXPECT_EQ(namesIn(box.path("a")), (std::multiset<std::string>{"other"}));
}

TEST(DeleteFile, NeverRemovesAFolder) {
    Sandbox box;
    box.file("a/f");
    box.folder("a/sub");
    FileSystemObject fso;
    // No file highlighted gives the folder followed by the separator.
    EXPECT_EQ(fso.DeleteFile(q(box.path("a/")), Force::Yes).error().code(), EISDIR);
    // Force::Yes is passed on purpose: it lifts the read-only refusal only, never the rule that a
    // folder is not a file.
    EXPECT_EQ(fso.DeleteFile(q(box.path("a/sub")), Force::Yes).error().code(), EISDIR);
    EXPECT_EQ(fso.DeleteFile(q(box.path("a/none")), Force::Yes).error().code(), ENOENT);
    EXPECT_EQ(namesIn(box.path("a")), (std::multiset<std::string>{"f", "sub"}));
}

TEST(DeleteFolder, RemovesTheWholeTreeLinksNotFollowed) {
    Sandbox box;
    box.file("keep/precious", "x");
    box.file("doomed/sub/deep/f");
    box.file("doomed/g");
    // Seen from doomed/sub this target is the sandbox's own "keep", so a delete that followed it
    // would take "precious" along. The next link leads back to "doomed" itself and would send a
    // following walk round in circles.
    box.link("doomed/sub/out", "../../keep");
    box.link("doomed/sub/loop", "..");
    ASSERT_EQ(outcome(FileSystemObject().DeleteFolder(q(box.path("doomed")), Force::No)), "ok");
    EXPECT_FALSE(exists(box.path("doomed")));
    EXPECT_EQ(contentOf(box.path("keep/precious")), "x");
}

TEST(DeleteFolder, AReadOnlyEntryAnywhereRefusesTheWholeDeleteUnlessForced) {
    Sandbox box;
    // Removable files lie in folders on both sides of the read-only one, so a delete that removed
    // entries while still checking would probably lose one of them and change the snapshot. Tree
    // "u" repeats this with a read-only folder, which is empty, instead of a file.
    box.file("t/a-first/f");
    box.file("t/m/deep/ro", "r", 0444);
    box.file("t/z-last/f");
    box.folder("u/ro-folder", 0555);
    box.file("u/x");
    for (const std::string& tree : {std::string("t"), std::string("u")}) {
        SCOPED_TRACE(tree);
        const auto before = snapshot(box.path(tree));
        const auto refused = FileSystemObject().DeleteFolder(q(box.path(tree)), Force::No);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code(), EACCES);
        EXPECT_THAT(refused.error().text(), HasSubstr("is read-only"));
        EXPECT_EQ(snapshot(box.path(tree)), before);
        // The added separator checks a second spelling of the same folder.
        ASSERT_EQ(outcome(FileSystemObject().DeleteFolder(q(box.path(tree) + "/"), Force::Yes)), "ok");
        EXPECT_FALSE(exists(box.path(tree)));
    }
}

TEST(DeleteFolder, RefusesTheRootOfTheSystem) {
    // Run without privileges, so that even a fault here could remove nothing of the machine.
    const std::pair<const char*, int> cases[] = {{"/", EBUSY}, {"//", EBUSY}, {"/tmp/..", EINVAL}};
    for (const auto& [root, code] : cases) {
        SCOPED_TRACE(root);
        // The call may run in a child process, from which only the returned string comes back.
        // Both codes therefore travel as text and are compared out here: for "/" the delete and
        // the move must each give EBUSY, joined by a space.
        const std::string result = unprivileged([&] {
            const auto deleted = FileSystemObject().DeleteFolder(q(root), Force::Yes);
            const auto moved = FileSystemObject().MoveFolder(q(root), q("/tmp/x"));
            return std::to_string(deleted ? 0 : deleted.error().code()) + " " +
                   std::to_string(moved ? 0 : moved.error().code());
        });
        EXPECT_EQ(result, std::to_string(code) + " " + std::to_string(code));
    }
}

TEST(DeleteFolder, RefusesAVolumeRootAndAnyFolderWithAVolumeInside) {
    Sandbox box;
    box.file("outer/a-file", "kept");
    // Declared after the sandbox, so it is destroyed first and the volume is gone before the
    // sandbox cleans up the folder it was mounted on.
    ScopedTmpfs volume(box.path("outer/mnt"), 1 << 20);
    if (!volume.mounted())
        GTEST_SKIP() << "mounting needs root";
    // Written only after the mount; a file put there earlier would be hidden beneath the volume.
    box.file("outer/mnt/on-the-volume", "kept");
    const auto before = snapshot(box.path("outer"));
    const auto root = FileSystemObject().DeleteFolder(q(box.path("outer/mnt")), Force::Yes);
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().code(), EBUSY);
    EXPECT_THAT(root.error().text(), HasSubstr("is the root of a volume"));
    const auto outer = FileSystemObject().DeleteFolder(q(box.path("outer")), Force::Yes);
    ASSERT_FALSE(outer);
    EXPECT_EQ(outer.error().code(), EBUSY);
    EXPECT_THAT(outer.error().text(), HasSubstr("a volume is mounted at"));
    EXPECT_EQ(snapshot(box.path("outer")), before);
}

TEST(DeleteFolder, AFolderWeMayNotChangeRefusesBeforeRemovingAnything) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs a folder of another user";
    Sandbox box;
    box.file("t/a/f");
    box.file("t/locked/f");
    // "nobody" can still list this folder and read its file, so the obstacle is only the missing
    // write permission on the folder. Force does not help with that, while t/a/f, which "nobody"
    // could remove, would show up as missing if the delete had begun.
    box.folder("t/locked", 0755); // root's, so "nobody" cannot remove its entries
    giveToNobody(box.path("t"));
    giveToNobody(box.path("t/a"));
    giveToNobody(box.path("t/a/f"));
    const auto before = snapshot(box.path("t"));
    const std::string result =
        unprivileged([&] { return outcome(FileSystemObject().DeleteFolder(q(box.path("t")), Force::Yes)); });
    EXPECT_NE(result.find("Permission denied"), std::string::npos) << result;
    EXPECT_EQ(snapshot(box.path("t")), before);
}

namespace {

// Records where and how far the operation reported, and asks it to stop once told to.
class ThreadRecorder final : public platform::fs::Progress {
public:
    explicit ThreadRecorder(bool cancel) : m_cancel(cancel) {}
    void advanced(std::uint64_t, std::uint64_t itemsDone) override {
        onOtherThread |= std::this_thread::get_id() != m_caller;
        items = itemsDone;
        ++calls;
    }
    bool cancelRequested() const override {
        onOtherThread |= std::this_thread::get_id() != m_caller;
        // Cancelling waits for the first report, so the operation is stopped in the middle of its
        // work and not before it starts.
        return m_cancel && calls > 0;
    }
    // Mutable because cancelRequested() is const and records the thread as well.
    mutable bool onOtherThread = false;
    // Overwritten by each report, so after the call it holds the count from the last one.
    std::uint64_t items = 0;
    int calls = 0;

private:
    // Taken when the recorder is constructed, so construct it on the thread that makes the call
    // under test.
    std::thread::id m_caller = std::this_thread::get_id();
    bool m_cancel;
};

void makeWideTree(const Sandbox& box, const std::string& at, int folders, int files) {
    for (int f = 0; f < folders; ++f)
        for (int n = 0; n < files; ++n)
            box.file(at + "/d" + std::to_string(f) + "/f" + std::to_string(n), "");
}

// The names of a folder's entries in the order the system lists them, which a walk follows.
std::vector<std::string> listedOrder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list. Each name is copied at once, since the
    // next readdir may reuse the entry.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(name);
    if (dir)
        ::closedir(dir);
    return names;
}

} // namespace

TEST(DeleteFolder, ALargeTreeGoesWholeAndReportsOnlyOnTheCallingThread) {
    Sandbox box;
    makeWideTree(box, "big", 30, 150); // enough entries for the removal to run on several threads
    ThreadRecorder progress(false);
    ASSERT_EQ(outcome(FileSystemObject(&progress).DeleteFolder(q(box.path("big")), Force::No)), "ok");
    EXPECT_FALSE(exists(box.path("big")));
    EXPECT_FALSE(progress.onOtherThread);
    // Files, their folders and the top folder each count as one item: 4500 + 30 + 1 = 4531.
    EXPECT_EQ(progress.items, 30u * 150u + 30u + 1u);
}

TEST(DeleteFolder, ACancelledLargeDeleteStopsAndSaysSo) {
    Sandbox box;
    makeWideTree(box, "big", 30, 150);
    ThreadRecorder progress(true);
    const auto result = FileSystemObject(&progress).DeleteFolder(q(box.path("big")), Force::No);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
    EXPECT_FALSE(progress.onOtherThread);
    EXPECT_TRUE(exists(box.path("big"))) << "the folders themselves go last";
}

TEST(DeleteFolder, RefusalsAllOverALargeTreeRemoveNothingAndTheFirstInTheWalkIsTold) {
    Sandbox box;
    makeWideTree(box, "big", 64, 60); // listed on several threads
    // A read-only file in each of the folders the walk reaches last: the walk meets the one in the first
    // of them before any other, whichever thread lists which folder.
    const std::vector<std::string> order = listedOrder(box.path("big"));
    // With 64 folders this starts at index 32, so 32 folders hold a read-only file and the error
    // must name the one in order[32]. The chmod touches files one level down, which leaves the
    // order of "big" itself as it was listed.
    for (std::size_t i = order.size() / 2; i < order.size(); ++i)
        ASSERT_EQ(::chmod(box.path("big/" + order[i] + "/f30").c_str(), 0444), 0);
    const auto before = snapshot(box.path("big"));
    // Repeated because thread timing differs between runs, and a single pass could name the right
    // file by luck.
    for (int run = 0; run < 5; ++run) {
        const auto result = FileSystemObject().DeleteFolder(q(box.path("big")), Force::No);
        ASSERT_FALSE(result);
        const std::string first = box.path("big/" + order[order.size() / 2] + "/f30");
        EXPECT_THAT(result.error().text(), HasSubstr("\"" + first + "\" is read-only"));
        EXPECT_EQ(snapshot(box.path("big")), before);
    }
}

TEST(DeleteFolder, AFolderSwappedWhileALargeTreeIsRemovedKeepsWhatTookItsPlace) {
    Sandbox box;
    makeWideTree(box, "big", 48, 100);
    const std::string last = listedOrder(box.path("big")).back();
    // At the first item removed, the folder the walk reaches last is put aside and another takes its name.
    class Swapper final : public platform::fs::Progress {
    public:
        explicit Swapper(std::function<void()> swap) : m_swap(std::move(swap)) {}
        void advanced(std::uint64_t, std::uint64_t) override {
            // exchange returns the old value, so the swap runs on the first report only; a second
            // rename would move the replacement away.
            if (!std::exchange(m_swapped, true))
                m_swap();
        }
        bool cancelRequested() const override { return false; }

    private:
        std::function<void()> m_swap;
        bool m_swapped = false;
    } swapper([&] {
        // The original folder leaves the tree with its files, and the next line creates a
        // different folder under the same name. A delete that trusted the name alone would remove
        // "theirs".
        ASSERT_EQ(::rename(box.path("big/" + last).c_str(), box.path("parked").c_str()), 0);
        box.file("big/" + last + "/theirs", "keep");
    });
    const auto result = FileSystemObject(&swapper).DeleteFolder(q(box.path("big")), Force::No);
    ASSERT_FALSE(result);
    EXPECT_EQ(contentOf(box.path("big/" + last + "/theirs")), "keep");
}
