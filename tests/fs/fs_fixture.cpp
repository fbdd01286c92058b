/*
 * Builds real files, folders and links for the tests, records trees for comparison, and sets up
 * what an ordinary folder lacks: a volume that fills up, a second volume, a call without root's
 * rights and a run killed part-way. As root, both volumes are tmpfs mounts below the sandbox;
 * otherwise a file-size limit and /dev/shm take their place. The destructors undo this, so these
 * objects must be declared after their Sandbox and thus go before its folder is removed. Calls
 * that change identity or must die run in a forked child, seen through a pipe or its exit status.
 */
#include "fs_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs_test {

namespace {

// Used both as user id and as group id.
constexpr uid_t kNobody = 65534;

// Creates every folder above the last component: "/tmp/x/a/f" tries /tmp, /tmp/x and /tmp/x/a.
// Those that exist make mkdir fail, which is ignored.
void makeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
}

// Uses lstat, so a link is unlinked itself and its target is never entered.
void removeTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    // The mode is opened up first, as a test may have made the folder 0555 or 0000, which would
    // keep its owner from emptying it.
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    removeTree(path + '/' + e->d_name);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Adds the entries below root/relative to `out`, keyed by their path from root. A folder that
// cannot be opened adds nothing below its own entry.
void snapshotInto(const std::string& root, const std::string& relative,
                  std::map<std::string, std::string>& out) {
    const std::string full = relative.empty() ? root : root + '/' + relative;
    DIR* dir = ::opendir(full.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        const std::string rel = relative.empty() ? e->d_name : relative + '/' + e->d_name;
        const std::string path = root + '/' + rel;
        struct stat st;
        ::lstat(path.c_str(), &st);
        std::ostringstream d;
        // The stream stays octal from here on: a file of mode 0644 holding "x" becomes "644 file
        // x".
        d << std::oct << (st.st_mode & 07777) << ' ';
        if (S_ISDIR(st.st_mode)) {
            d << "folder";
            snapshotInto(root, rel, out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink does not end the text with a zero byte, so the length it returns marks the
            // end.
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
            d << "link " << std::string(target, n > 0 ? n : 0);
        } else if (S_ISREG(st.st_mode)) {
            // Only regular files are read: opening a FIFO would wait for a writer.
            d << "file " << contentOf(path);
        } else {
            d << "special " << (st.st_mode & S_IFMT);
        }
        out[rel] = d.str();
    }
    ::closedir(dir);
}

} // namespace

Sandbox::Sandbox() {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char pattern[] = "/tmp/vostrel-fs-XXXXXX";
    m_root = ::mkdtemp(pattern);
    ::chmod(m_root.c_str(), 0755); // reachable by "nobody" in unprivileged()
}

Sandbox::~Sandbox() {
    removeTree(m_root);
}

std::string Sandbox::file(const std::string& relative, const std::string& content, mode_t mode) const {
    const std::string full = path(relative);
    makeParents(full);
    // Opened as 0600 and given its real mode after the write, so the umask does not alter that
    // mode. An existing file is emptied and refilled.
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, content.data(), content.size());
        ::fchmod(fd, mode);
        ::close(fd);
    }
    return full;
}

// mkdir's mode is cut by the umask, so chmod sets it again; a folder that already exists gets the
// mode too.
std::string Sandbox::folder(const std::string& relative, mode_t mode) const {
    const std::string full = path(relative);
    makeParents(full);
    ::mkdir(full.c_str(), mode);
    ::chmod(full.c_str(), mode);
    return full;
}

// The target is stored as given and need not exist.
std::string Sandbox::link(const std::string& relative, const std::string& target) const {
    const std::string full = path(relative);
    makeParents(full);
    (void)!::symlink(target.c_str(), full.c_str());
    return full;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A file that is missing or cannot be read gives "", the same as an empty one.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

timespec mtimeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mtim;
}

void setMtime(const std::string& path, time_t seconds) {
    // Access time first, then modification time. The latter has a nanosecond part, so a copy that
    // kept only whole seconds would differ.
    const timespec times[2] = {{seconds, 0}, {seconds, 123456789}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    snapshotInto(root, {}, out);
    return out;
}

std::multiset<std::string> namesIn(const std::string& folder) {
    std::multiset<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.insert(e->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

ScopedTmpfs::ScopedTmpfs(const std::string& path, std::size_t bytes) : m_path(path) {
    ::mkdir(path.c_str(), 0755);
    // Mode 0777 lets "nobody" write to the volume from unprivileged().
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    m_mounted = runningAsRoot() && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// MNT_DETACH takes the mount out of the tree even if something still holds it open.
ScopedTmpfs::~ScopedTmpfs() {
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
}

FullDisk::FullDisk(const Sandbox& sandbox, std::size_t bytes) {
    m_tmpfs = std::make_unique<ScopedTmpfs>(sandbox.path("small-volume"), bytes);
    m_folder = sandbox.path("small-volume");
    if (m_tmpfs->mounted())
        return;
    // By default SIGXFSZ ends the process; once it is ignored, the write returns EFBIG instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft one
    // again without privileges.
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FullDisk::~FullDisk() {
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        // Restored after the limit is lifted, so that no write in between can raise the signal
        // with its default action.
        std::signal(SIGXFSZ, m_previousHandler);
    }
}

int FullDisk::code() const {
    return m_tmpfs->mounted() ? ENOSPC : EFBIG;
}

OtherVolume::OtherVolume(const Sandbox& sandbox) {
    m_tmpfs = std::make_unique<ScopedTmpfs>(sandbox.path("other-volume"), 64u << 20);
    if (m_tmpfs->mounted()) {
        m_folder = sandbox.path("other-volume");
        return;
    }
    // /dev/shm serves only if its device number differs from the sandbox's; on the same device a
    // move would not cross volumes.
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) == 0 && ::stat(sandbox.root().c_str(), &here) == 0 &&
        shm.st_dev != here.st_dev) {
        char pattern[] = "/dev/shm/vostrel-fs-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            m_folder = made;
    }
}

// Only the folder made in /dev/shm needs removing, as a tmpfs takes its files with it when
// unmounted.
OtherVolume::~OtherVolume() {
    if (!m_tmpfs->mounted() && !m_folder.empty())
        removeTree(m_folder);
}

std::string outcome(const platform::Result<void>& result) {
    return result ? std::string("ok") : result.error().text();
}

namespace {

// Kills its own process once `items` items are done.
class KillAfter final : public platform::fs::Progress {
public:
    explicit KillAfter(std::uint64_t items) : m_items(items) {}
    void advanced(std::uint64_t, std::uint64_t itemsDone) override {
        // SIGKILL cannot be caught, so no destructor or clean-up runs in the child. With 0 items
        // the first report already kills.
        if (itemsDone >= m_items)
            ::raise(SIGKILL);
    }
    bool cancelRequested() const override { return false; }

private:
    std::uint64_t m_items;
};

} // namespace

void killedPartWay(std::uint64_t items, const std::function<void(platform::fs::FileSystemObject&)>& call) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never runs the destructors of objects copied from the
    // parent, such as the test's Sandbox, which would delete the shared files.
    if (child == 0) {
        KillAfter killer(items);
        platform::fs::FileSystemObject fso(&killer);
        call(fso);
        ::_exit(0); // not killed: the test below fails
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed part-way";
}

// Changes only this one entry, not what is below it, and a link itself rather than its target.
void giveToNobody(const std::string& path) {
    if (runningAsRoot())
        (void)!::lchown(path.c_str(), kNobody, kNobody);
}

std::string unprivileged(const std::function<std::string()>& call) {
    if (!runningAsRoot())
        return call();
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer = "could not drop privileges";
        // The groups go first: after setuid the process no longer has the right to change them.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)
            answer = call();
        (void)!::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    // Reads until end of file, which comes once the child has exited, because the parent has
    // closed its own write end.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    // The child is awaited only after the pipe is drained; the other way round, an answer larger
    // than the pipe would leave both waiting.
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

} // namespace fs_test
