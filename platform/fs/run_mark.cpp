#include "platform/fs/run_mark.h"

#include "platform/fs/replacing_file.h"
#include "platform/fs/system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

namespace platform::fs {

namespace {

constexpr char kAttribute[] = "user.vostrel.run";
constexpr char kKeyFile[] = "run-mark.key";
constexpr std::size_t kKeySize = 16;
using Key = std::array<unsigned char, kKeySize>;

// SipHash-2-4: a keyed hash made for short inputs, so a mark cannot be made without the key.
std::uint64_t sipHash(const Key& key, std::string_view data) {
    const auto load = [](const unsigned char* p) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    };
    const auto rotl = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
    const std::uint64_t k0 = load(key.data()), k1 = load(key.data() + 8);
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
    const auto round = [&] {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        const std::uint64_t m = load(bytes + i);
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
    for (std::size_t i = whole; i < data.size(); ++i)
        last |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - whole));
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        round();
    return v0 ^ v1 ^ v2 ^ v3;
}

std::string firstLineOf(const char* path) {
    auto fd = system::open(path, O_RDONLY);
    if (!fd)
        return {};
    char buffer[256];
    auto got = system::read(fd.value().get(), buffer, sizeof buffer - 1);
    if (!got)
        return {};
    std::string text(buffer, got.value());
    return text.substr(0, text.find('\n'));
}

// The start time of process `pid` in clock ticks since boot, as /proc shows it; nothing if none runs.
std::optional<std::string> startTimeOf(const std::string& pid) {
    auto fd = system::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY);
    if (!fd)
        return std::nullopt;
    char buffer[1024];
    auto got = system::read(fd.value().get(), buffer, sizeof buffer - 1);
    if (!got)
        return std::nullopt;
    const std::string text(buffer, got.value());
    // The command name may hold spaces and parentheses: the fields are counted from its end.
    std::size_t at = text.rfind(')');
    if (at == std::string::npos)
        return std::nullopt;
    // Field 22 is the start time; after ')' come fields 3 onwards.
    for (int field = 2; field < 22 && at != std::string::npos; ++field)
        at = text.find(' ', at + 1);
    if (at == std::string::npos)
        return std::nullopt;
    return text.substr(at + 1, text.find(' ', at + 1) - at - 1);
}

std::string pidNamespace() {
    auto link = system::readlinkat(AT_FDCWD, "/proc/self/ns/pid", 64);
    return link ? link.value() : std::string();
}

// The folder that holds the key, made private to this user if need be.
std::string keyFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        folder = std::string(home) + "/.local/state";
    }
    folder += "/vostrel";
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        (void)system::mkdirat(AT_FDCWD, folder.substr(0, slash).c_str(), 0700);
    }
    return folder;
}

// This user's key: read from its file, or made by the first run that needs one.
std::optional<Key> readOrMakeKey() {
    const std::string folder = keyFolder();
    if (folder.empty())
        return std::nullopt;
    auto dir = system::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!dir)
        return std::nullopt;
    const int at = dir.value().get();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto fd = system::openat(at, kKeyFile, O_RDONLY | O_NOFOLLOW)) {
            const auto stat = system::fstat(fd.value().get());
            Key key{};
            // A key that someone else could read or have written proves nothing.
            if (!stat || !stat.value().isRegular() || stat.value().uid != ::geteuid() ||
                (stat.value().mode & 077) != 0 || stat.value().size != kKeySize)
                return std::nullopt;
            auto got = system::read(fd.value().get(), key.data(), key.size());
            if (!got || got.value() != key.size())
                return std::nullopt;
            return key;
        } else if (fd.error().code != ENOENT) {
            return std::nullopt;
        }
        // Written whole without a name, then given the key's name unless another run was first.
        Key key{};
        if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size()))
            return std::nullopt;
        auto made = system::openat(at, ".", O_TMPFILE | O_WRONLY, 0600);
        if (!made || !system::writeAll(made.value().get(), key.data(), key.size()))
            return std::nullopt;
        // Not flushed: a key lost to a power cut only leaves the entries it marked unproved, so kept.
        const auto linked = linkUnnamed(made.value().get(), at, kKeyFile);
        if (linked.ok())
            return key;
        if (linked.error().code != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// What stays the same for the whole run of one process: the key and the words naming the run.
struct Run {
    pid_t pid = 0;
    std::optional<Key> key;
    std::string machine, boot, pidSpace, startTime;
};

const Run& thisRun() {
    static std::mutex lock;
    static Run run;
    std::lock_guard guard(lock);
    // A forked child is a run of its own.
    if (run.pid != ::getpid()) {
        run.pid = ::getpid();
        run.key = readOrMakeKey();
        run.machine = firstLineOf("/etc/machine-id");
        run.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
        run.pidSpace = pidNamespace();
        run.startTime = startTimeOf("self").value_or("");
    }
    return run;
}

// The words a mark's hash covers: the run's and the entry's own.
std::string sealed(std::string_view words, int fd, const std::string& name, std::uint64_t* inode = nullptr) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &sx) != 0)
        return {};
    if (inode)
        *inode = sx.stx_ino;
    std::string text(words);
    text += '|' + std::to_string(sx.stx_ino) + '|';
    if (sx.stx_mask & STATX_BTIME)
        text += std::to_string(sx.stx_btime.tv_sec) + '.' + std::to_string(sx.stx_btime.tv_nsec);
    text += '|';
    text += name.substr(name.rfind('/') + 1);
    return text;
}

std::string hex(std::uint64_t value) {
    char text[17];
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[i] = "0123456789abcdef"[value & 0xf];
    text[16] = '\0';
    return text;
}

} // namespace

std::uint64_t markAsOurs(int fd, const std::string& name) {
    const Run& run = thisRun();
    if (!run.key || run.machine.empty() || run.boot.empty() || run.pidSpace.empty() || run.startTime.empty())
        return 0;
    std::string words = "1 " + run.machine + ' ' + run.boot + ' ' + run.pidSpace + ' ' +
                        std::to_string(run.pid) + ' ' + run.startTime;
    std::uint64_t inode = 0;
    const std::string seal = sealed(words, fd, name, &inode);
    if (seal.empty())
        return 0;
    words += ' ' + hex(sipHash(*run.key, seal));
    (void)::fsetxattr(fd, kAttribute, words.data(), words.size(), 0);
    return inode;
}

void unmark(int fd) {
    (void)::fremovexattr(fd, kAttribute);
}

bool isLeftOverByEndedRun(int fd, const std::string& name) {
    char buffer[512];
    const ssize_t length = ::fgetxattr(fd, kAttribute, buffer, sizeof buffer);
    if (length <= 0)
        return false;
    const std::string_view mark(buffer, static_cast<std::size_t>(length));
    const std::size_t hashAt = mark.rfind(' ');
    if (hashAt == std::string_view::npos)
        return false;
    const Run& run = thisRun();
    if (!run.key)
        return false;
    const std::string seal = sealed(mark.substr(0, hashAt), fd, name);
    if (seal.empty() || mark.substr(hashAt + 1) != hex(sipHash(*run.key, seal)))
        return false;

    // "1 machine boot pidspace pid starttime": sealed by us, so well formed.
    std::array<std::string, 6> fields;
    std::size_t start = 0;
    for (std::string& field : fields) {
        const std::size_t end = std::min(mark.find(' ', start), hashAt);
        field = std::string(mark.substr(start, end - start));
        start = end + 1;
    }
    const auto& [version, machine, boot, pidSpace, pid, startTime] = fields;
    if (version != "1" || machine != run.machine)
        return false; // another machine's run, on a shared folder: it may still be writing
    if (boot != run.boot)
        return true; // this machine has booted since
    if (pidSpace != run.pidSpace)
        return false; // a run in a container or sandbox, which we cannot see from here
    if (pid == std::to_string(run.pid) && startTime == run.startTime)
        return false; // this very run, still at work on it
    const std::optional<std::string> now = startTimeOf(pid);
    return !now || *now != startTime;
}

} // namespace platform::fs
