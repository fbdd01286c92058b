/*
 * Decides whether a component module file is fit to load and hands back an open descriptor for the
 * one that is. openTrustedModule() resolves the path once, then walks from "/" to the module's
 * folder, passing the fstat() result of each opened folder to distrust() before opening the next
 * name below it. The module itself is opened and judged last, and its descriptor moves into a
 * TrustedModuleFile, which closes it unless release() is called. checkModule() runs the same walk
 * and keeps just the real path, and the C entry point wraps that. Refusals set the error object
 * with a text that says what to change.
 */
#include "platform/com/module_trust.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace com {

namespace {

constexpr const char* source = "Component registry";
constexpr const char* why = "a registry entry must not make a program run code that someone else can change";

// Falls back to the bare number when the user database has no entry, as for files left by a
// deleted account.
std::string userName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? std::string(entry->pw_name) + " (uid " + std::to_string(uid) + ")"
                 : "uid " + std::to_string(uid);
}

// Debian gives each user a group of their own; writing by that group is writing by the user.
bool isPrivateGroupOf(gid_t gid, uid_t owner) {
    // The group must be the owner's primary group, bear the owner's name and list no other member.
    // A user ann (1000) whose primary group ann (1000) lists nobody, or just ann, passes; adding
    // bob to that group makes it fail.
    const passwd* user = getpwuid(owner);
    if (!user || user->pw_gid != gid)
        return false;
    const std::string name = user->pw_name;
    const group* entry = getgrgid(gid);
    if (!entry || name != entry->gr_name)
        return false;
    for (char** member = entry->gr_mem; member && *member; ++member) {
        if (name != *member)
            return false;
    }
    return true;
}

// A folder further up may be shared, as /tmp is, when its sticky bit keeps others from renaming or
// removing what they do not own: the entry below it is then checked for its own owner. The module's own
// folder may not, as before.
enum class Sharing { Refused, StickyAllowed };

// The effective user counts, not the real one, since the module would run with the effective
// user's rights. Root is accepted because root can change the file whatever its mode says.
bool isTrustedOwner(uid_t uid) {
    return uid == geteuid() || uid == 0;
}

// The reason the module or a folder cannot be trusted, or an empty text.
std::string distrust(const struct stat& info, Sharing sharing = Sharing::Refused) {
    // Ownership comes before the mode bits because an owner can change the mode at will. It also
    // comes before the sticky exception, so a sticky folder owned by a third user is still
    // refused.
    if (!isTrustedOwner(info.st_uid))
        return "is owned by " + userName(info.st_uid) + ", who is neither you nor root";
    // With mode 1777 and owner root, /tmp passes here as a folder further up, but falls through to
    // the write checks when it is the module's own folder.
    if (sharing == Sharing::StickyAllowed && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX))
        return {};
    if (info.st_mode & S_IWOTH)
        return "is writable by other users";
    // Mode 0775 passes when the group is the owner's private one and is refused when the group is
    // shared.
    if ((info.st_mode & S_IWGRP) && !isPrivateGroupOf(info.st_gid, info.st_uid)) {
        const group* entry = getgrgid(info.st_gid);
        return std::string("is writable by the members of the group ") +
               (entry ? entry->gr_name : std::to_string(info.st_gid));
    }
    return {};
}

HRESULT refuse(const std::string& subject, const std::string& reason) {
    const std::string message = subject + " " + reason + ", so the module is not loaded: " + why +
                                ". Make it writable by you alone (chmod go-w) or register a copy that only "
                                "you can change.";
    return ComSetError(E_ACCESSDENIED, source, message.c_str());
}

HRESULT changedWhileChecked(const std::string& what, const std::string& module) {
    const std::string message = what + " of the component module \"" + module +
                                "\" changed while it was being checked (it is now a link or no longer a "
                                "folder), so the module is not loaded. Register the library again.";
    return ComSetError(E_ACCESSDENIED, source, message.c_str());
}

// The error number arrives by value, so building the message cannot overwrite the errno it
// reports.
HRESULT missing(const std::string& module, int error) {
    const std::string message = "The component module \"" + module +
                                "\" cannot be found: " + std::strerror(error) +
                                ". Register the library again from where it is now.";
    return ComSetError(CO_E_DLLNOTFOUND, source, message.c_str());
}

// Owns one descriptor, with -1 for none, so that each early return in openTrustedModule() closes
// what the walk has open.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Expects an absolute path and starts past its leading slash. "/opt/app/m.so" gives "opt", "app"
// and "m.so"; "/" gives nothing, and empty parts between doubled slashes are skipped.
std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 1; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

TrustedModuleFile::TrustedModuleFile(int fd, std::string realPath, dev_t device, ino_t inode)
    : m_fd(fd), m_realPath(std::move(realPath)), m_device(device), m_inode(inode) {}

// The source is left with -1, so that exactly one of the two objects closes the descriptor.
TrustedModuleFile::TrustedModuleFile(TrustedModuleFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_realPath(std::move(other.m_realPath)), m_device(other.m_device),
      m_inode(other.m_inode) {}

TrustedModuleFile& TrustedModuleFile::operator=(TrustedModuleFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_realPath = std::move(other.m_realPath);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

TrustedModuleFile::~TrustedModuleFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string TrustedModuleFile::folder() const {
    // The minimum length of 1 keeps the root slash: "/opt/m.so" gives "/opt", and "/m.so", whose
    // last slash is at 0, gives "/" rather than an empty text.
    return m_realPath.substr(0, std::max<size_t>(m_realPath.rfind('/'), 1));
}

int TrustedModuleFile::release() {
    return std::exchange(m_fd, -1);
}

HRESULT openTrustedModule(const std::string& path, TrustedModuleFile& file) {
    if (path.empty() || path[0] != '/')
        return ComSetError(
            E_INVALIDARG, source,
            ("The module path \"" + path + "\" is not absolute, so it is not loaded.").c_str());
    // PATH_MAX counts the terminating null, so the longest path accepted has PATH_MAX - 1 bytes.
    if (path.size() >= PATH_MAX)
        return ComSetError(E_INVALIDARG, source,
                           ("The module path \"" + path.substr(0, 80) + "…\" is " +
                            std::to_string(path.size()) + " bytes long, more than the system allows (" +
                            std::to_string(PATH_MAX - 1) + "), so it is not loaded.")
                               .c_str());
    char resolved[PATH_MAX];
    // Links are resolved here and nowhere later. The walk below refuses links, so one met there
    // has appeared since this call.
    if (!::realpath(path.c_str(), resolved))
        return missing(path, errno);
    const std::string realPath = resolved;
    const std::vector<std::string> parts = componentsOf(realPath);
    // Happens for "/" itself. The walk relies on at least one part: with none, its exit test would
    // not hold and parts[i] would read past the end.
    if (parts.empty())
        return ComSetError(CO_E_DLLNOTFOUND, source,
                           ("The component module \"" + realPath + "\" is not a regular file.").c_str());

    // Down from the root, each folder opened from its parent without following a link, so what is
    // checked is what the next step opens.
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string folderPath = "/";
    // For "/opt/app/m.so" the rounds check "/", "/opt" and "/opt/app". The third has i + 1 == 3,
    // so it is the module's own folder: it gets the stricter rule and ends the walk with its
    // descriptor still open.
    for (size_t i = 0;; ++i) {
        struct stat info {};
        if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0)
            return ComSetError(
                CO_E_DLLNOTFOUND, source,
                ("The folder \"" + folderPath + "\" of a component module cannot be read.").c_str());
        const bool isOwnFolder = i + 1 == parts.size();
        if (const std::string reason =
                distrust(info, isOwnFolder ? Sharing::Refused : Sharing::StickyAllowed);
            !reason.empty())
            return refuse("The folder \"" + folderPath + "\" of the component module \"" + realPath + "\"",
                          reason);
        if (isOwnFolder)
            break;
        // O_PATH asks for no read permission on the folder, yet the descriptor still serves
        // fstat() and the next openat().
        const int next =
            ::openat(folder.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::string nextPath = (folderPath == "/" ? "/" : folderPath + "/") + parts[i];
        if (next < 0) {
            if (errno == ELOOP || errno == ENOTDIR)
                return changedWhileChecked("The folder \"" + nextPath + "\"", realPath);
            return missing(realPath, errno);
        }
        // Closes the parent, which is no longer needed now that the child is open.
        folder.reset(next);
        folderPath = nextPath;
    }

    // Non-blocking, so that a FIFO put in its place cannot hold the caller.
    Descriptor module(::openat(folder.get(), parts.back().c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (module.get() < 0) {
        if (errno == ELOOP)
            return changedWhileChecked("The file", realPath);
        return missing(realPath, errno);
    }
    struct stat info {};
    // Examines the opened descriptor rather than the name, so type, owner and mode belong to the
    // very file that is returned.
    if (::fstat(module.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ComSetError(CO_E_DLLNOTFOUND, source,
                           ("The component module \"" + realPath + "\" is not a regular file.").c_str());
    if (const std::string reason = distrust(info); !reason.empty())
        return refuse("The component module \"" + realPath + "\"", reason);
    // Assigned after the last check, so on failure the caller's object keeps what it had.
    file = TrustedModuleFile(module.release(), realPath, info.st_dev, info.st_ino);
    return S_OK;
}

HRESULT checkModule(const std::string& path, std::string& realPath) {
    TrustedModuleFile file;
    const HRESULT hr = openTrustedModule(path, file);
    if (SUCCEEDED(hr))
        realPath = file.realPath();
    return hr;
}

} // namespace com

static HRESULT checkModuleTrusted(const char* modulePath) {
    if (!modulePath)
        return E_POINTER;
    std::string realPath;
    return com::checkModule(modulePath, realPath);
}

// Through guarded(): nothing C++ throws reaches a caller in C.
extern "C" HRESULT ComCheckModuleTrusted(const char* modulePath) {
    return com::guarded([&] { return checkModuleTrusted(modulePath); });
}
