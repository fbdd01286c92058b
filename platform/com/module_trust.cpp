#include "platform/com/module_trust.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

namespace {

constexpr const char* source = "Component registry";
constexpr const char* why = "a registry entry must not make a program run code that someone else can change";

std::string userName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? std::string(entry->pw_name) + " (uid " + std::to_string(uid) + ")"
                 : "uid " + std::to_string(uid);
}

// Debian gives each user a group of their own; writing by that group is writing by the user.
bool isPrivateGroupOf(gid_t gid, uid_t owner) {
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

// The reason `what` (the module or its folder) cannot be trusted, or an empty text.
std::string distrust(const struct stat& info) {
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return "is owned by " + userName(info.st_uid) + ", who is neither you nor root";
    if (info.st_mode & S_IWOTH)
        return "is writable by other users";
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

} // namespace

HRESULT checkModule(const std::string& path, std::string& realPath) {
    if (path.empty() || path[0] != '/')
        return ComSetError(
            E_INVALIDARG, source,
            ("The module path \"" + path + "\" is not absolute, so it is not loaded.").c_str());
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        const std::string message = "The component module \"" + path +
                                    "\" cannot be found: " + std::strerror(errno) +
                                    ". Register the library again from where it is now.";
        return ComSetError(CO_E_DLLNOTFOUND, source, message.c_str());
    }
    realPath = resolved;
    struct stat info {};
    if (::stat(resolved, &info) != 0 || !S_ISREG(info.st_mode))
        return ComSetError(CO_E_DLLNOTFOUND, source,
                           ("The component module \"" + realPath + "\" is not a regular file.").c_str());
    if (const std::string reason = distrust(info); !reason.empty())
        return refuse("The component module \"" + realPath + "\"", reason);
    const std::string folder = realPath.substr(0, std::max<size_t>(realPath.rfind('/'), 1));
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0)
        return ComSetError(CO_E_DLLNOTFOUND, source,
                           ("The folder \"" + folder + "\" of a component module cannot be read.").c_str());
    if (const std::string reason = distrust(folderInfo); !reason.empty())
        return refuse("The folder \"" + folder + "\" of the component module \"" + realPath + "\"", reason);
    return S_OK;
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
