// The tidy-up of what killed runs left removes only what it can prove that a run of ours made and that
// the run has ended: never an entry of the user's that someone gave a temporary name, never a name the
// program would not write, never the entries of a run it cannot see (another PID namespace).

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/run_mark.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;
using platform::fs::Progress;

namespace {

constexpr char kMark[] = "user.vostrel.run";

std::string markOf(const std::string& path) {
    char buffer[512];
    const ssize_t length = ::lgetxattr(path.c_str(), kMark, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (name.starts_with(".vostrel-"))
            found.push_back(name);
    return found;
}

// Makes the file `name` in `folder` and marks it as ours from a child process that then ends.
void markedByEndedRun(const std::string& folder, const std::vector<std::string>& names) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const std::string& name : names) {
            const int fd = ::open((folder + '/' + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            platform::fs::markAsOurs(fd, name);
            ::close(fd);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

} // namespace

TEST(Leftovers, AFolderOfTheUsersGivenATemporaryNameIsNeverRemovedNorEntered) {
    Sandbox box;
    box.file("src/tree/a", "a");
    box.file("src/tree/b", "b");
    box.file("src/f", "f");
    box.folder("dst");
    // A genuine leftover, from a run killed part-way, and its mark.
    killedPartWay(1, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("dst/")), Overwrite::No);
    });
    const std::vector<std::string> genuine = temporariesIn(box.path("dst"));
    ASSERT_EQ(genuine.size(), 1u);
    const std::string mark = markOf(box.path("dst/" + genuine[0]));
    ASSERT_FALSE(mark.empty()) << "the file system keeps no extended attributes";

    // The user's own folders, with read-only contents, renamed by someone else to temporary names: one
    // as it is, one with the genuine leftover's mark copied onto it.
    box.file("dst/.vostrel-7ffffff0-0.part/doc", "precious", 0444);
    box.file("dst/.vostrel-7ffffff1-0.part/doc", "precious too", 0444);
    ASSERT_EQ(::lsetxattr(box.path("dst/.vostrel-7ffffff1-0.part").c_str(), kMark, mark.data(), mark.size(), 0), 0);
    const auto before = snapshot(box.path("dst/.vostrel-7ffffff0-0.part"));
    const auto beforeMarked = snapshot(box.path("dst/.vostrel-7ffffff1-0.part"));

    ASSERT_EQ(outcome(FileSystemObject().CopyFile(q(box.path("src/f")), q(box.path("dst/")), Overwrite::No)), "ok");
    EXPECT_FALSE(exists(box.path("dst/" + genuine[0]))) << "what the killed run left goes";
    EXPECT_EQ(snapshot(box.path("dst/.vostrel-7ffffff0-0.part")), before);
    EXPECT_EQ(snapshot(box.path("dst/.vostrel-7ffffff1-0.part")), beforeMarked);
}

TEST(Leftovers, OnlyNamesSpelledAsTheProgramSpellsThemAreLeftovers) {
    Sandbox box;
    box.file("src/f", "f");
    box.folder("dst");
    const std::vector<std::string> neverWritten = {
        ".vostrel-0x7ffffff1-0.part", ".vostrel- 7ffffff2-0.part", ".vostrel-7FFFFFF3-0.part",
        ".vostrel-07ffffff4-0.part",  ".vostrel-7ffffff5-+0.part", ".vostrel-7ffffff6-0.part ",
        ".vostrel-17ffffff7-0.part",  ".vostrel-7ffffff8--1.part",
    };
    std::vector<std::string> all = neverWritten;
    all.push_back(".vostrel-7ffffff9-0.part"); // spelled as ours: goes
    markedByEndedRun(box.path("dst"), all);

    ASSERT_EQ(outcome(FileSystemObject().CopyFile(q(box.path("src/f")), q(box.path("dst/")), Overwrite::No)), "ok");
    std::multiset<std::string> expected(neverWritten.begin(), neverWritten.end());
    expected.insert("f");
    EXPECT_EQ(namesIn(box.path("dst")), expected);
}

namespace {

// Tells the test through `ready` that it has begun, then waits (at most 20 s) until `go` is closed.
class PauseAtFirstItem final : public Progress {
public:
    PauseAtFirstItem(int ready, int go) : m_ready(ready), m_go(go) {}
    void advanced(std::uint64_t, std::uint64_t items) override {
        if (items == 0 || m_paused)
            return;
        m_paused = true;
        (void)!::write(m_ready, "r", 1);
        pollfd wait{m_go, POLLIN, 0};
        (void)::poll(&wait, 1, 20000);
    }
    bool cancelRequested() const override { return false; }

private:
    int m_ready, m_go;
    bool m_paused = false;
};

// A process id that nothing in this PID namespace has now.
pid_t unusedPid() {
    int most = 32768;
    std::ifstream("/proc/sys/kernel/pid_max") >> most;
    for (pid_t pid = most - 1000; pid > 1000; --pid)
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return pid;
    return 0;
}

} // namespace

TEST(Leftovers, WhatARunInAnotherPidNamespaceIsWritingStays) {
    if (!runningAsRoot())
        GTEST_SKIP() << "a PID namespace needs root here";
    Sandbox box;
    box.file("src/tree/a", "a");
    box.file("src/tree/b", "b");
    box.file("src/f", "f");
    box.folder("dst");
    // Its process id is one that no process has in ours, as a run in a container often looks from here.
    const pid_t pid = unusedPid();
    ASSERT_GT(pid, 0);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        ::close(go[1]);
        if (::unshare(CLONE_NEWPID) != 0)
            ::_exit(3);
        const pid_t first = ::fork(); // the namespace's first process
        if (first == 0) {
            std::ofstream("/proc/sys/kernel/ns_last_pid") << pid - 1;
            const pid_t writer = ::fork();
            if (writer == 0) {
                PauseAtFirstItem pause(ready[1], go[0]);
                (void)FileSystemObject(&pause).CopyFolder(q(box.path("src/tree")), q(box.path("dst/")),
                                                          Overwrite::No);
                ::_exit(::getpid() == pid ? 0 : 4);
            }
            int status = 0;
            ::waitpid(writer, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 6);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char signal = 0;
    pollfd wait{ready[0], POLLIN, 0};
    const bool started = ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &signal, 1) == 1;
    std::vector<std::string> writing;
    if (started) {
        writing = temporariesIn(box.path("dst"));
        EXPECT_EQ(outcome(FileSystemObject().CopyFile(q(box.path("src/f")), q(box.path("dst/")), Overwrite::No)),
                  "ok");
        EXPECT_EQ(temporariesIn(box.path("dst")), writing) << "the running copy's folder was removed";
    }
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(helper, &status, 0), helper);
    ::close(ready[0]);
    ASSERT_TRUE(started) << "the run in the other namespace did not start";
    EXPECT_EQ(writing.size(), 1u);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(contentOf(box.path("dst/tree/a")), "a") << "the other run completed its copy";
}
