// The file operations against someone who changes the tree while they run: a folder swapped for a link
// to elsewhere, a source file written to during a move, a path with a NUL byte in it. Whatever happens,
// nothing outside the tree the call names changes, and nothing of the user's is lost. The swaps happen
// from the operation's own progress callback, at a point chosen by the test.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Force;
using platform::fs::Overwrite;
using platform::fs::Progress;

namespace {

// Runs `hook` (given the bytes copied so far) from the operation's progress calls, both of them, until
// it returns true once; from then on asks the operation to stop if `cancel` is set.
class Saboteur final : public Progress {
public:
    Saboteur(std::function<bool(std::uint64_t bytes)> hook, bool cancel)
        : m_hook(std::move(hook)), m_cancel(cancel) {}
    void advanced(std::uint64_t bytes, std::uint64_t) override {
        m_bytes = bytes;
        fire();
    }
    bool cancelRequested() const override {
        const_cast<Saboteur*>(this)->fire();
        return m_fired && m_cancel;
    }
    bool fired() const { return m_fired; }

private:
    void fire() {
        if (!m_fired)
            m_fired = m_hook(m_bytes);
    }
    std::function<bool(std::uint64_t)> m_hook;
    std::uint64_t m_bytes = 0;
    bool m_cancel;
    bool m_fired = false;
};

// Puts a link to `elsewhere` in the place of the folder `folder`, which goes to `parked`.
void swapForLink(const std::string& folder, const std::string& parked, const std::string& elsewhere) {
    ASSERT_EQ(::rename(folder.c_str(), parked.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
}

// The snapshot of the sandbox without the entries below the given top-level names: what the call and
// the test's own swap may change.
std::map<std::string, std::string> besides(const Sandbox& box, std::initializer_list<std::string> touched) {
    auto all = snapshot(box.root());
    std::erase_if(all, [&](const auto& entry) {
        for (const std::string& name : touched)
            if (entry.first == name || entry.first.starts_with(name + '/'))
                return true;
        return false;
    });
    return all;
}

// A folder with entries of the names the operated tree holds, which a followed link would lose.
void makeBait(const Sandbox& box, mode_t mode = 0755) {
    box.file("outside/sub/a", "theirs a");
    box.file("outside/sub/b", "theirs b");
    box.file("outside/new/f", "theirs f");
    ::chmod(box.path("outside/sub").c_str(), mode);
}

} // namespace

TEST(Attack, APathHoldingANulByteIsRefusedBeforeAnythingIsTouched) {
    Sandbox box;
    box.file("victim", "v");
    box.file("dir/f", "d");
    box.file("src", "s");
    box.file("srcdir/f", "s");
    const std::string nul("\0x", 2);
    const auto before = snapshot(box.root());
    const std::pair<const char*, std::function<platform::Result<void>(FileSystemObject&)>> calls[] = {
        {"DeleteFile", [&](FileSystemObject& f) { return f.DeleteFile(q(box.path("victim") + nul), Force::Yes); }},
        {"DeleteFolder", [&](FileSystemObject& f) { return f.DeleteFolder(q(box.path("dir") + nul), Force::Yes); }},
        {"CopyFile to", [&](FileSystemObject& f) {
             return f.CopyFile(q(box.path("src")), q(box.path("victim") + nul), Overwrite::Yes);
         }},
        {"CopyFile from", [&](FileSystemObject& f) {
             return f.CopyFile(q(box.path("src") + nul), q(box.path("copy")), Overwrite::Yes);
         }},
        {"CopyFolder", [&](FileSystemObject& f) {
             return f.CopyFolder(q(box.path("srcdir")), q(box.path("dir") + nul), Overwrite::Yes);
         }},
        {"MoveFile", [&](FileSystemObject& f) { return f.MoveFile(q(box.path("src") + nul), q(box.path("moved"))); }},
        {"MoveFolder", [&](FileSystemObject& f) {
             return f.MoveFolder(q(box.path("srcdir")), q(box.path("moved") + nul));
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        FileSystemObject fso;
        const auto result = call(fso);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EINVAL);
        EXPECT_THAT(result.error().text(), HasSubstr("(a path holds the character U+0000)"));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

TEST(Attack, DeleteFolderNeverFollowsAFolderSwappedForALink) {
    // Forced over a read-only folder, the delete must not change the mode of what the link leads to.
    const std::pair<Force, mode_t> cases[] = {{Force::No, 0755}, {Force::Yes, 0555}};
    for (const auto& [force, mode] : cases) {
        SCOPED_TRACE(mode);
        Sandbox box;
        makeBait(box, mode);
        box.file("tree/mid/m", "1");
        box.file("tree/mid/sub/a");
        box.file("tree/mid/sub/b");
        ::chmod(box.path("tree/mid/sub").c_str(), mode);
        const auto before = besides(box, {"tree", "parked"});
        // A folder is emptied before those below it: once "tree/mid/m" is gone, "tree/mid" becomes a link.
        Saboteur swap(
            [&](std::uint64_t) {
                if (exists(box.path("tree/mid/m")))
                    return false;
                swapForLink(box.path("tree/mid"), box.path("parked"), box.path("outside"));
                return true;
            },
            false);
        const auto result = FileSystemObject(&swap).DeleteFolder(q(box.path("tree")), force);
        ASSERT_TRUE(swap.fired());
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().text(), HasSubstr("\"" + box.path("tree/mid") + "\""));
        EXPECT_EQ(besides(box, {"tree", "parked"}), before);
        EXPECT_EQ(modeOf(box.path("outside/sub")), mode);
    }
}

TEST(Attack, TheUndoOfACancelledMergeNeverFollowsAFolderSwappedForALink) {
    Sandbox box;
    makeBait(box);
    box.file("from/dst/sub/new/f", "mine");
    box.folder("dst/sub");
    const auto before = besides(box, {"dst", "parked"});
    // Once the copy has made "dst/sub/new", "dst/sub" becomes a link to a folder that holds a "new" too.
    Saboteur swap(
        [&](std::uint64_t) {
            if (!exists(box.path("dst/sub/new")))
                return false;
            swapForLink(box.path("dst/sub"), box.path("parked"), box.path("outside"));
            return true;
        },
        true);
    const auto result = FileSystemObject(&swap).CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
    ASSERT_TRUE(swap.fired());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
    EXPECT_EQ(besides(box, {"dst", "parked"}), before);
}

TEST(Attack, AMoveAcrossVolumesNeverFollowsASourceFolderSwappedForALink) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    makeBait(box);
    box.file("tree/mid/m", "1");
    box.file("tree/mid/sub/a");
    box.file("tree/mid/sub/b");
    const auto before = besides(box, {"tree", "parked", "other-volume"});
    // The source's removal starts once the copy has its name.
    Saboteur swap(
        [&](std::uint64_t) {
            if (!exists(other.folder() + "/tree") || exists(box.path("tree/mid/m")))
                return false;
            swapForLink(box.path("tree/mid"), box.path("parked"), box.path("outside"));
            return true;
        },
        false);
    const auto result = FileSystemObject(&swap).MoveFolder(q(box.path("tree")), q(other.folder() + "/"));
    ASSERT_TRUE(swap.fired());
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error().text(), HasSubstr("is complete"));
    EXPECT_EQ(besides(box, {"tree", "parked", "other-volume"}), before);
    EXPECT_EQ(contentOf(other.folder() + "/tree/mid/sub/a"), "data");
}

TEST(Attack, AMoveAcrossVolumesLeavesAFileThatChangedAfterItWasCopiedWithItsCopy) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    const struct {
        const char* name;
        bool folder;
        std::string changed; // relative to the sandbox
    } cases[] = {{"file", false, "f"}, {"folder", true, "tree/f"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string changed = box.file(c.changed, "old");
        if (c.folder)
            box.file("tree/other/g", "g");
        // Written to as soon as its bytes are copied.
        Saboteur writer(
            [&](std::uint64_t bytes) {
                if (bytes == 0)
                    return false;
                const int fd = ::open(changed.c_str(), O_WRONLY | O_APPEND);
                const bool wrote = ::write(fd, " and new", 8) == 8;
                ::close(fd);
                return wrote;
            },
            false);
        const std::string source = box.path(c.folder ? "tree" : "f");
        const std::string copy = other.folder() + (c.folder ? "/tree" : "/f");
        FileSystemObject fso(&writer);
        const auto result = c.folder ? fso.MoveFolder(q(source), q(other.folder() + "/"))
                                     : fso.MoveFile(q(source), q(other.folder() + "/"));
        ASSERT_TRUE(writer.fired());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EBUSY);
        EXPECT_THAT(result.error().text(), HasSubstr("changed after it was copied, so it is left in place"));
        EXPECT_THAT(result.error().text(), HasSubstr("the copy at \"" + copy + "\" is complete"));
        if (c.folder) {
            EXPECT_THAT(result.error().text(), HasSubstr("\"" + changed + "\""));
        }
        EXPECT_EQ(contentOf(changed), "old and new");
        EXPECT_EQ(contentOf(other.folder() + "/" + c.changed), "old");
        if (c.folder) {
            // What did not change went as a move does.
            EXPECT_FALSE(exists(box.path("tree/other")));
            EXPECT_EQ(contentOf(copy + "/other/g"), "g");
        }
    }
}

TEST(Attack, AnOverwritingMergeNeverPutsItsFilesInPlaceThroughAFolderSwappedForALink) {
    Sandbox box;
    box.file("outside/x", "theirs");
    box.file("from/dst/sub/x", "mine");
    box.file("dst/sub/x", "old");
    // Once the new "x" waits beside the old one, "dst/sub" becomes a link to "outside", and the waiting
    // file is moved there, so that a rename by the path "sub/<temporary>" would put it over "outside/x".
    Saboteur swap(
        [&](std::uint64_t bytes) {
            if (bytes == 0)
                return false;
            for (const std::string& name : namesIn(box.path("dst/sub")))
                if (name.starts_with(".vostrel-")) {
                    swapForLink(box.path("dst/sub"), box.path("parked"), box.path("outside"));
                    return ::rename(box.path("parked/" + name).c_str(), box.path("outside/" + name).c_str()) == 0;
                }
            return false;
        },
        false);
    const auto result =
        FileSystemObject(&swap).CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
    ASSERT_TRUE(swap.fired());
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error().text(), HasSubstr("; nothing was replaced"));
    EXPECT_EQ(contentOf(box.path("outside/x")), "theirs");
    EXPECT_EQ(contentOf(box.path("parked/x")), "old");
}
