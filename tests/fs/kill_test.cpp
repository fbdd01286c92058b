// A run killed part-way (the machine's power, a kill -9) leaves nothing that looks complete: what it was
// writing is under temporary names, known as its leftovers, which the next operation on that folder
// removes.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;
using platform::fs::Progress;

namespace {

// Kills its own process once `items` items are done.
class KillAfter final : public Progress {
public:
    explicit KillAfter(std::uint64_t items) : m_items(items) {}
    void advanced(std::uint64_t, std::uint64_t itemsDone) override {
        if (itemsDone >= m_items)
            ::raise(SIGKILL);
    }
    bool cancelRequested() const override { return false; }

private:
    std::uint64_t m_items;
};

// Runs `call` with a KillAfter(items) in a child process, which must die of it.
void killedPartWay(std::uint64_t items, const std::function<void(FileSystemObject&)>& call) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillAfter killer(items);
        FileSystemObject fso(&killer);
        call(fso);
        ::_exit(0); // not killed: the test below fails
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed part-way";
}

bool isTemporary(const std::string& name) {
    return name.starts_with(".vostrel-") && name.ends_with(".part");
}

// The names in `folder`, those that are temporary counted apart.
std::pair<std::multiset<std::string>, int> namesAndTemporaries(const std::string& folder) {
    std::multiset<std::string> names;
    int temporaries = 0;
    for (const std::string& name : namesIn(folder))
        isTemporary(name) ? ++temporaries : (names.insert(name), 0);
    return {names, temporaries};
}

} // namespace

TEST(Killed, ACopyKilledPartWayLeavesOnlyTemporaryNamesWhichTheNextOperationRemoves) {
    Sandbox box;
    for (const char* name : {"a", "b", "c", "d"})
        box.file(std::string("src/tree/") + name, std::string(4096, *name));
    box.file("src/tree/sub/e", "e");
    box.file("old/tree/kept", "kept");
    box.file("single", std::string(1 << 20, 's'));
    box.folder("dst");

    // A new folder, a single file (whose run also removes what the first left), a merge into a folder
    // that is there.
    killedPartWay(2, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("dst/")), Overwrite::No);
    });
    EXPECT_EQ(namesAndTemporaries(box.path("dst")), (std::pair<std::multiset<std::string>, int>{{}, 1}));
    killedPartWay(0, [&](FileSystemObject& f) {
        (void)f.CopyFile(q(box.path("single")), q(box.path("dst/")), Overwrite::No);
    });
    EXPECT_EQ(namesAndTemporaries(box.path("dst")), (std::pair<std::multiset<std::string>, int>{{}, 1}));
    killedPartWay(2, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("old/")), Overwrite::No);
    });
    auto [old, oldTemporaries] = namesAndTemporaries(box.path("old/tree"));
    EXPECT_EQ(old, (std::multiset<std::string>{"kept"}));
    EXPECT_GE(oldTemporaries, 1);

    // The next operation on each folder removes what the killed runs left, and only that.
    box.file("dst/.vostrel-notours", "theirs");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(box.path("single")), q(box.path("dst/")), Overwrite::No)), "ok");
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("src/tree")), q(box.path("old/")), Overwrite::No)), "ok");
    EXPECT_EQ(namesIn(box.path("dst")), (std::multiset<std::string>{".vostrel-notours", "single"}));
    EXPECT_EQ(namesIn(box.path("old/tree")), (std::multiset<std::string>{"a", "b", "c", "d", "kept", "sub"}));
}
