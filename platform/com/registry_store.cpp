#include "platform/com/registry_store.h"
#include "platform/com/error_info.h"
#include "platform/com/module_trust.h"
#include "platform/fs/data_home.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/replacing_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

namespace com::registry {

namespace {

constexpr const char* source = "Component registry";

HRESULT fail(HRESULT hr, const std::string& what, const std::string& path, int error) {
    const std::string message = what + " \"" + path + "\": " + platform::fs::reasonText(error) + ".";
    return ComSetError(hr, source, message.c_str());
}

bool makeFolders(const std::string& path) {
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::string filePath() {
    const std::string folder = platform::fs::dataHome();
    if (folder.empty()) {
        ComSetError(E_FAIL, source,
                    "The component registry has no folder: neither XDG_DATA_HOME nor HOME names one.");
        return {};
    }
    return folder + "/vostrel/component-registry";
}

namespace {

// What makes a file the same as when it was read. A rewrite renames a new file into place, which
// changes the inode, though the file system may hand a freed number out again; the change time, the
// size and the inode's generation tell such a reuse apart.
struct Identity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    unsigned generation = 0;

    bool operator==(const Identity& other) const {
        return path == other.path && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
               generation == other.generation;
    }
};

// A file's contents as read, with the identity it had then; a missing file has only its path.
struct Snapshot {
    Identity identity;
    std::shared_ptr<const Contents> contents;
    // The text read, kept while the file had changed too lately for its times to tell a later change
    // of the same size (git's "racy" entries): such a snapshot is used again only while the file
    // still holds that very text.
    std::shared_ptr<const std::string> racyText;
};

// The files read, by path, and the last combination of the user's with the system files.
struct Combination {
    std::vector<Identity> sources;
    // What each source held, kept alive so that no other text can take its place in memory: the same
    // identity may hold another text.
    std::vector<std::shared_ptr<const Contents>> parts;
    std::shared_ptr<const Contents> contents;
};
std::mutex keptLock;
std::map<std::string, Snapshot>& keptFiles() {
    static std::map<std::string, Snapshot> files;
    return files;
}
Combination& keptCombination() {
    static Combination combination;
    return combination;
}

void forgetKept() {
    std::lock_guard guard(keptLock);
    keptFiles().clear();
    keptCombination() = Combination{};
}

// Far more than any registry holds; a file this long is not one.
constexpr off_t maxFileSize = 64 << 20;

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

enum class Use { Kept, Fresh };

// Whether the file changed so lately that another change within the file system's timestamp step
// would leave its times as they are. File systems that keep whole seconds (or two, as FAT does) step
// by that; the others by the clock's tick, which is at most 10 ms; the margins are generous.
bool changedTooLately(const struct stat& info) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool wholeSeconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    const long long step = wholeSeconds ? 3'000'000'000LL : 50'000'000LL;
    const auto nanoseconds = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
    const long long latest = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
    return nanoseconds(now) - latest < step;
}

// `consequence` finishes the message about a damaged file: what the caller does not do because of it.
HRESULT readFile(const std::string& path, Use use, HRESULT failure, const char* consequence,
                 Snapshot& snapshot) {
    snapshot = Snapshot{Identity{path}, nullptr, nullptr};
    // Non-blocking: a FIFO put in the registry's place is refused at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            snapshot.contents = std::make_shared<const Contents>();
            return S_OK;
        }
        return fail(failure, "Could not open the component registry", path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(failure, "Could not read the component registry", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const std::string message = "The component registry \"" + path + "\" is " + kindOf(info.st_mode) +
                                    ", not a file, so it is not read. Remove it; registering a library makes "
                                    "a new registry.";
        return ComSetError(failure, source, message.c_str());
    }
    Identity identity{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, 0};
    if (::ioctl(fd, FS_IOC_GETVERSION, &identity.generation) != 0)
        identity.generation = 0; // not every file system numbers its inodes' generations
    const bool racy = changedTooLately(info);
    std::optional<Snapshot> earlier;
    if (use == Use::Kept) {
        std::lock_guard guard(keptLock);
        const auto kept = keptFiles().find(path);
        if (kept != keptFiles().end() && kept->second.identity == identity) {
            if (!kept->second.racyText) {
                snapshot = kept->second;
                ::close(fd);
                return S_OK;
            }
            earlier = kept->second; // to be compared with what the file holds now
        }
    }
    if (info.st_size > maxFileSize) {
        ::close(fd);
        return ComSetError(failure, source,
                           ("The component registry \"" + path + "\" is " + std::to_string(info.st_size) +
                            " bytes long, too long to be a registry, so it is not read.")
                               .c_str());
    }
    std::string text;
    text.reserve(size_t(info.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(failure, "Could not read the component registry", path, error);
        }
        if (got == 0 || text.size() + size_t(got) > size_t(maxFileSize))
            break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    if (earlier && *earlier->racyText == text) {
        snapshot = Snapshot{identity, earlier->contents,
                            racy ? earlier->racyText : nullptr}; // settled once the times would tell
        std::lock_guard guard(keptLock);
        keptFiles()[path] = snapshot;
        return S_OK;
    }
    auto parsed = std::make_shared<Contents>();
    if (const std::optional<ParseError> error = parse(text, *parsed)) {
        const std::string message = "The component registry \"" + path + "\" is damaged at line " +
                                    std::to_string(error->line) + ": " + error->reason + ". " + consequence;
        return ComSetError(failure, source, message.c_str());
    }
    snapshot = Snapshot{identity, parsed, racy ? std::make_shared<const std::string>(std::move(text)) : nullptr};
    if (use == Use::Kept) {
        std::lock_guard guard(keptLock);
        keptFiles()[path] = snapshot;
    }
    return S_OK;
}

// The registry replaces its file the one way the platform replaces a file: written in full beside it,
// flushed to the disk, renamed over it, and the rename flushed too.
HRESULT writeBesideAndRename(const std::string& path, const std::string& text) {
    namespace fs = platform::fs;
    const std::string folder = path.substr(0, path.rfind('/'));
    auto opened = fs::system::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!opened)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry beside", path,
                    opened.error().code);
    auto created = fs::ReplacingFile::create(opened.value().get(), path.substr(path.rfind('/') + 1), 0600);
    if (!created)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry beside", path,
                    created.error().code);
    fs::ReplacingFile& file = created.value();
    (void)file.write(text.data(), text.size()); // a failure sticks, and the commit returns it
    if (auto put = file.commit(fs::Replace::Yes, fs::Durability::Flushed); !put)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry", path, put.error().code);
    return S_OK;
}

} // namespace

std::vector<std::string> systemFilePaths() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::vector<std::string> paths;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string_view folder = list.substr(start, end - start);
        // Relative entries are ignored, as the base directory rules ask.
        if (!folder.empty() && folder[0] == '/')
            paths.push_back(std::string(folder) + "/vostrel/component-registry");
        start = end + 1;
    }
    return paths;
}

namespace {

// Adds what `system` holds that the entries already in `contents` do not shadow: the same class
// identifier or ProgID for a class, the same library, version and locale for a type library.
void addUnshadowed(Contents& contents, Contents system) {
    for (ClassRecord& record : system.classes) {
        const bool shadowed =
            std::any_of(contents.classes.begin(), contents.classes.end(), [&](const auto& c) {
                return IsEqualGUID(&c.clsid, &record.clsid) || c.progId == record.progId;
            });
        if (!shadowed)
            contents.classes.push_back(std::move(record));
    }
    for (TypeLibRecord& record : system.typeLibs) {
        const bool shadowed =
            std::any_of(contents.typeLibs.begin(), contents.typeLibs.end(), [&](const auto& t) {
                return IsEqualGUID(&t.libid, &record.libid) && t.majorVersion == record.majorVersion &&
                       t.minorVersion == record.minorVersion && t.lcid == record.lcid;
            });
        if (!shadowed)
            contents.typeLibs.push_back(std::move(record));
    }
}

// A system file may name its modules relative to the folder it lies in, so that an installed tree keeps
// its classes when it is moved as a whole. `folder` is that folder with its links resolved, so ".." means
// the folder above it on the disk, as it does for the loader's $ORIGIN.
Contents withModulesFrom(const std::string& folder, Contents system) {
    const auto resolve = [&](std::string& module) {
        if (!module.empty() && module[0] != '/')
            module = (std::filesystem::path(folder) / module).lexically_normal().string();
    };
    for (ClassRecord& record : system.classes)
        resolve(record.module);
    for (TypeLibRecord& record : system.typeLibs)
        resolve(record.module);
    return system;
}

} // namespace

HRESULT load(std::shared_ptr<const Contents>& contents) {
    const std::string path = filePath();
    if (path.empty())
        return REGDB_E_READREGDB;
    Snapshot user;
    if (const HRESULT hr = readFile(path, Use::Kept, REGDB_E_READREGDB,
                                    "Nothing is read from it until that line is mended or removed.", user);
        FAILED(hr))
        return hr;
    // A system file is only a fallback: one that is missing, unreadable or that someone other than root
    // or the user could have changed is passed over, so it can neither break nor steer the user's own.
    std::vector<Snapshot> systems;
    for (const std::string& systemPath : systemFilePaths()) {
        std::string realPath;
        Snapshot system;
        if (FAILED(com::checkModule(systemPath, realPath)) ||
            FAILED(readFile(realPath, Use::Kept, REGDB_E_READREGDB, "", system)))
            continue;
        systems.push_back(std::move(system));
    }
    // A passed-over system file leaves no error object behind for the caller to mistake as its own.
    SetErrorInfo(0, nullptr);
    if (systems.empty()) {
        contents = user.contents;
        return S_OK;
    }
    std::vector<Identity> sources{user.identity};
    std::vector<std::shared_ptr<const Contents>> parts{user.contents};
    for (const Snapshot& system : systems) {
        sources.push_back(system.identity);
        parts.push_back(system.contents);
    }
    std::lock_guard guard(keptLock);
    if (keptCombination().contents && keptCombination().sources == sources && keptCombination().parts == parts) {
        contents = keptCombination().contents;
        return S_OK;
    }
    auto combined = std::make_shared<Contents>(*user.contents);
    for (const Snapshot& system : systems) {
        const std::string& realPath = system.identity.path;
        addUnshadowed(*combined, withModulesFrom(realPath.substr(0, realPath.rfind('/')), *system.contents));
    }
    contents = combined;
    keptCombination() = {std::move(sources), std::move(parts), contents};
    return S_OK;
}

HRESULT update(const std::function<void(Contents&)>& change) {
    const std::string path = filePath();
    if (path.empty())
        return REGDB_E_WRITEREGDB;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!makeFolders(folder))
        return fail(REGDB_E_WRITEREGDB, "Could not create the folder of the component registry", folder,
                    errno);
    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return fail(REGDB_E_WRITEREGDB, "Could not lock the component registry", lockPath, errno);
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Read afresh under the lock: another process may have changed it a moment ago.
    Snapshot current;
    HRESULT hr =
        readFile(path, Use::Fresh, REGDB_E_WRITEREGDB,
                 "It is left as it is, so that nothing in it is lost; mend or remove that line.", current);
    if (SUCCEEDED(hr)) {
        Contents contents = *current.contents;
        change(contents);
        hr = writeBesideAndRename(path, serialise(contents));
        forgetKept();
    }
    ::close(lock);
    return hr;
}

} // namespace com::registry
