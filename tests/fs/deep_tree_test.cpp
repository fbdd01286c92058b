// Trees deeper than a path can name: each folder is reached from its parent's descriptor, and only a
// bounded number of descriptors is open at once, so the default limit of 1,024 is enough.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Force;

namespace {

constexpr int kDepth = 5000;

// `depth` folders "d" inside each other below `root`, with a file in the deepest; never by a path.
// Every folder gets `mode`, so that a copy shows it set the mode of each one after its contents.
void makeDeepTree(const std::string& root, int depth, mode_t mode = 0755) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        ASSERT_EQ(::fchmodat(fd, "d", mode, 0), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(fd);
}

// How deep the chain of folders "d" below `root` goes to the file "bottom" (-1 if it does not end in
// one), and whether every folder of it has `mode`.
std::pair<int, bool> deepTreeShape(const std::string& root, mode_t mode) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    bool modes = true;
    for (int next; fd >= 0 && (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) >= 0; ++depth) {
        ::close(fd);
        fd = next;
        struct stat st {};
        modes = modes && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode;
    }
    struct stat bottom {};
    const bool ended = fd >= 0 && ::fstatat(fd, "bottom", &bottom, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(bottom.st_mode);
    if (fd >= 0)
        ::close(fd);
    return {ended ? depth : -1, modes};
}

// The default limit of open descriptors for the fixture's lifetime.
class DescriptorLimit {
public:
    DescriptorLimit() {
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_previous); }

private:
    rlimit m_previous{};
};

} // namespace

TEST(DeepTree, DeletesATreeFarDeeperThanAPathCanName) {
    static_assert(2 * kDepth > PATH_MAX);
    Sandbox box;
    box.file("beside", "kept");
    makeDeepTree(box.path("deep"), kDepth);
    for (const Force force : {Force::No, Force::Yes}) {
        SCOPED_TRACE(force == Force::Yes ? "forced" : "not forced");
        if (!exists(box.path("deep")))
            makeDeepTree(box.path("deep"), kDepth);
        DescriptorLimit limit;
        ASSERT_EQ(outcome(FileSystemObject().DeleteFolder(q(box.path("deep")), force)), "ok");
        EXPECT_EQ(namesIn(box.root()), (std::multiset<std::string>{"beside"}));
    }
}

TEST(DeepTree, CopiesAndMovesATreeFarDeeperThanAPathCanName) {
    Sandbox box;
    makeDeepTree(box.path("deep"), kDepth, 0750);
    {
        DescriptorLimit limit;
        ASSERT_EQ(outcome(FileSystemObject().CopyFolder(q(box.path("deep")), q(box.path("copy")),
                                                        platform::fs::Overwrite::No)),
                  "ok");
    }
    EXPECT_EQ(deepTreeShape(box.path("copy"), 0750), std::make_pair(kDepth, true));
    EXPECT_EQ(deepTreeShape(box.path("deep"), 0750), std::make_pair(kDepth, true));

    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    {
        DescriptorLimit limit;
        ASSERT_EQ(outcome(FileSystemObject().MoveFolder(q(box.path("deep")), q(other.folder() + "/moved"))),
                  "ok");
    }
    EXPECT_FALSE(exists(box.path("deep")));
    EXPECT_EQ(deepTreeShape(other.folder() + "/moved", 0750), std::make_pair(kDepth, true));
    DescriptorLimit limit;
    EXPECT_EQ(outcome(FileSystemObject().DeleteFolder(q(other.folder() + "/moved"), Force::No)), "ok");
}
