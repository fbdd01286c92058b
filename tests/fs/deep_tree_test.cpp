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
void makeDeepTree(const std::string& root, int depth) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(fd);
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
