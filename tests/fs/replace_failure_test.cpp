// An overwriting folder copy puts its new files in place all or none: a failure while replacing them
// puts back every file already replaced, and the error says that nothing was; a run killed while
// replacing them is undone, or finished once every one was in place, by the next operation there.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"
#include "rename_hook.h"

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

TEST(ReplaceFailure, AnOverwritingFolderCopyThatFailsPartWayPutsBackWhatItReplaced) {
    // The first, a middle and the last of the three replacements fails.
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        Sandbox box;
        box.file("from/dst/a", "new a");
        box.file("from/dst/b", "new b");
        box.file("from/dst/sub/c", "new c");
        box.file("from/dst/sub/fresh", "new only");
        box.file("dst/a", "old a");
        box.file("dst/b", "old b", 0600);
        box.file("dst/sub/c", "old c");
        box.link("dst/sub/link", "a");
        const auto before = snapshot(box.root());
        failNthPutInPlace(failing, EIO);
        const auto result = FileSystemObject().CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
        failNthPutInPlace(0, 0);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EIO);
        EXPECT_THAT(result.error().text(), HasSubstr("Input/output error (replacing \"" + box.path("dst/")));
        EXPECT_THAT(result.error().text(), HasSubstr("; nothing was replaced"));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

namespace {

// Every temporary entry below `folder`, at any depth.
std::vector<std::string> temporariesBelow(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& [path, what] : snapshot(folder))
        if (path.find(".vostrel-") != std::string::npos)
            found.push_back(path);
    return found;
}

// Merges "from/dst" into the root in a child that `arm` has set to kill itself, then runs the next
// operation in "dst" (a copy of "note" into it, taken out again), which clears what the run left.
void mergeKilledThenNextOperation(const Sandbox& box, const std::function<void()>& arm) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        arm();
        (void)FileSystemObject().CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";
    ASSERT_EQ(outcome(FileSystemObject().CopyFile(q(box.path("note")), q(box.path("dst/")), Overwrite::No)),
              "ok");
    ASSERT_EQ(::unlink(box.path("dst/note").c_str()), 0);
    EXPECT_EQ(temporariesBelow(box.path("dst")), std::vector<std::string>{});
}

} // namespace

TEST(ReplaceKilled, ARunKilledWhileReplacingIsUndoneOrFinishedByTheNextOperationInThatFolder) {
    const struct {
        const char* label;
        int killedAtExchange; // 0: once every exchange is done, as the old entries go
        bool finished;
    } rows[] = {{"at the first exchange", 1, false},
                {"at a middle exchange", 2, false},
                {"at the last exchange", 3, false},
                {"once all are exchanged", 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sandbox box;
        box.file("from/dst/a", "new a");
        box.file("from/dst/b", "new b");
        box.file("from/dst/sub/c", "new c");
        box.file("from/dst/sub/fresh", "new only");
        box.file("dst/a", "old a");
        box.file("dst/b", "old b", 0600);
        box.file("dst/sub/c", "old c");
        box.file("note", "note");
        const auto before = snapshot(box.path("dst"));
        mergeKilledThenNextOperation(box, [&row] {
            if (row.killedAtExchange > 0)
                killAtNthPutInPlace(row.killedAtExchange);
            else
                killAtFirstTemporaryRemoval(true);
        });
        if (row.finished) {
            EXPECT_EQ(snapshot(box.path("dst")), snapshot(box.path("from/dst")));
        } else {
            EXPECT_EQ(snapshot(box.path("dst")), before);
        }
    }
}

namespace {

constexpr int kFolders = 30;
constexpr int kFiles = 20; // 600 replacements: they are put in place on several threads

// The same tree of kFolders folders of kFiles files below "from/dst" (new) and "dst" (old).
void largeMerge(const Sandbox& box) {
    for (int f = 0; f < kFolders; ++f)
        for (int n = 0; n < kFiles; ++n) {
            const std::string entry = "/d" + std::to_string(f) + "/f" + std::to_string(n);
            box.file("from/dst" + entry, "new" + entry);
            box.file("dst" + entry, "old" + entry);
        }
}

} // namespace

TEST(ReplaceFailure, ALargeMergeThatFailsWhileReplacingOnSeveralThreadsPutsBackEverything) {
    for (const int failing : {1, kFolders * kFiles / 2, kFolders * kFiles}) {
        SCOPED_TRACE(failing);
        Sandbox box;
        largeMerge(box);
        const auto before = snapshot(box.root());
        failNthPutInPlace(failing, EIO);
        const auto result =
            FileSystemObject().CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
        failNthPutInPlace(0, 0);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EIO);
        EXPECT_THAT(result.error().text(), HasSubstr("; nothing was replaced"));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}

TEST(ReplaceKilled, ALargeMergeKilledWhileReplacingOnSeveralThreadsIsUndoneByTheNextOperation) {
    Sandbox box;
    largeMerge(box);
    box.file("note", "note");
    const auto before = snapshot(box.path("dst"));
    mergeKilledThenNextOperation(box, [] { killAtNthPutInPlace(kFolders * kFiles / 2); });
    EXPECT_EQ(snapshot(box.path("dst")), before);
}
