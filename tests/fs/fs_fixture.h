#pragma once
// Real files for the file system object's tests: a sandbox folder addressed by byte paths (so that
// names which are not UTF-8 are as easy as any), snapshots of trees to prove "untouched", a small
// volume that fills up, a second volume, and a way to run a call without root's privileges.

#include "platform/core/result.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/path.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/types.h>

namespace fs_test {

using ::testing::HasSubstr;

// A path's bytes as the file system object takes them.
inline platform::fs::Path q(const std::string& bytes) {
    return platform::fs::Path(bytes);
}

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + '/' + relative; }

    // Each creates its parent folders as needed and returns the full path.
    std::string file(const std::string& relative, const std::string& content = "data",
                     mode_t mode = 0644) const;
    std::string folder(const std::string& relative, mode_t mode = 0755) const;
    std::string link(const std::string& relative, const std::string& target) const;

private:
    std::string m_root;
};

bool exists(const std::string& path); // without following a link
std::string contentOf(const std::string& path);
mode_t modeOf(const std::string& path); // permission bits only
timespec mtimeOf(const std::string& path);
void setMtime(const std::string& path, time_t seconds);
// Every entry below `root` (relative path -> type, mode, content or link target), to compare trees.
std::map<std::string, std::string> snapshot(const std::string& root);
// The names in a folder, to see that nothing (a temporary file, say) was left behind.
std::multiset<std::string> namesIn(const std::string& folder);

bool runningAsRoot();

// A tmpfs of `bytes` mounted at `path` for the fixture's lifetime (root only; mounted() tells).
class ScopedTmpfs {
public:
    ScopedTmpfs(const std::string& path, std::size_t bytes);
    ~ScopedTmpfs();
    bool mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

// Writes beyond `bytes` fail for the fixture's lifetime: a small tmpfs when root, a file-size limit
// (SIGXFSZ ignored, so the write fails with EFBIG) otherwise. folder() is where to write.
class FullDisk {
public:
    FullDisk(const Sandbox& sandbox, std::size_t bytes);
    ~FullDisk();
    const std::string& folder() const { return m_folder; }
    // The errno a write past the limit gives.
    int code() const;

private:
    std::string m_folder;
    std::unique_ptr<ScopedTmpfs> m_tmpfs;
    bool m_limited = false;
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// A folder on another volume than the sandbox (a tmpfs when root, /dev/shm otherwise), or "" if none.
class OtherVolume {
public:
    explicit OtherVolume(const Sandbox& sandbox);
    ~OtherVolume();
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::unique_ptr<ScopedTmpfs> m_tmpfs;
};

// Runs `call` as the unprivileged user "nobody" in a child process when we are root (permission bits
// do not bind root), directly otherwise, and returns what it returned: the error text or "ok".
std::string unprivileged(const std::function<std::string()>& call);
std::string outcome(const platform::Result<void>& result);
// For unprivileged(): makes `path` belong to "nobody" when we are root.
void giveToNobody(const std::string& path);

// Runs `call` in a child process whose file system object kills it (SIGKILL) once `items` items are
// done; the child must die of it.
void killedPartWay(std::uint64_t items, const std::function<void(platform::fs::FileSystemObject&)>& call);

} // namespace fs_test
