#include "platform/text/kept_backup.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/replacing_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kMark = "user.vostrel.backup-of";
// Far more than a folder ever needs; the bound keeps a folder full of such names from stalling a save.
constexpr int kMostBackupNames = 100;
constexpr std::size_t kLongestName = NAME_MAX;

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Whether the entry `candidate` of `folder` is a backup of ours for `name`: a regular file (anything
// else is not opened at all) carrying the mark.
bool isOurBackup(int folder, const std::string& candidate, const std::string& name) {
    auto opened = fs::system::openat(folder, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!opened)
        return false;
    auto stat = fs::system::fstat(opened.value().get());
    if (!stat || !stat.value().isRegular())
        return false;
    std::string mark(name.size() + 1, '\0');
    const ssize_t length = ::fgetxattr(opened.value().get(), kMark, mark.data(), mark.size());
    return length >= 0 && std::string_view(mark.data(), static_cast<std::size_t>(length)) == name;
}

std::string childPath(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

std::string backupName(const std::string& name, int number) {
    const std::string suffix = number == 0 ? std::string("~") : ".~" + std::to_string(number) + '~';
    std::size_t stem = name.size();
    if (stem + suffix.size() > kLongestName) {
        stem = kLongestName - suffix.size();
        while (stem > 0 && isContinuationByte(name[stem]))
            --stem;
    }
    return name.substr(0, stem) + suffix;
}

fs::SystemResult<void> markAsBackupOf(int file, const std::string& name) {
    if (::fsetxattr(file, kMark, name.data(), name.size(), 0) == 0)
        return {};
    if (errno == ENOTSUP || errno == EPERM)
        return {};
    return fs::SystemError{errno, "fsetxattr"};
}

fs::SystemResult<std::string> nameBackup(int folder, const std::string& temporary, const std::string& name) {
    for (int number = 0; number < kMostBackupNames; ++number) {
        std::string kept = backupName(name, number);
        auto renamed = fs::renameNoReplace(folder, temporary.c_str(), folder, kept.c_str());
        if (!renamed && renamed.error().code == EEXIST)
            continue;
        TRY_VOID(std::move(renamed));
        if (auto flushed = fs::system::fsync(folder); !flushed) {
            // Not on the disk for sure: the file is not written, and the backup is not needed.
            (void)fs::system::unlinkat(folder, kept.c_str(), 0);
            return flushed.error();
        }
        return kept;
    }
    return fs::SystemError{EEXIST, "renameat2"};
}

QStringList keptBackupsOf(const QString& path) {
    std::string target = pathToBytes(path);
    if (auto resolved = fs::system::realpath(target.c_str()))
        target = std::move(resolved).value();
    const std::string name = fs::lastComponent(target);
    auto folder = fs::system::open(fs::parentPath(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder)
        return {};
    QStringList found;
    for (int number = 0; number < kMostBackupNames; ++number) {
        const std::string candidate = backupName(name, number);
        if (!fs::system::fstatat(folder.value().get(), candidate.c_str(), AT_SYMLINK_NOFOLLOW).ok()) {
            if (number > 0) // the save takes the first free number, so the first gap ends the search
                break;
            continue;
        }
        if (isOurBackup(folder.value().get(), candidate, name))
            found << pathFromBytes(childPath(fs::parentPath(target), candidate));
    }
    return found;
}

} // namespace platform
