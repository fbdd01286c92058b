#include "platform/fs/trash.h"

#include "platform/fs/data_home.h"
#include "platform/fs/dir_reader.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/system.h"
#include "platform/fs/volume_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

namespace platform::fs {

namespace {

constexpr int kOpenOwnFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// The record's name must fit a name's limit too.
constexpr std::size_t kLongestTrashName = NAME_MAX - kInfoSuffix.size();
// Far more entries of one name than any trash holds; the bound keeps a crowded trash from stalling us.
constexpr int kMostNameVariants = 10000;
constexpr std::size_t kLongestSizeCache = 16 << 20;

// A trash folder: reached from `parent` without following a link, made (0700) where it is missing,
// and used only when it is a folder of ours on the volume `dev` that no other user may write.
std::optional<UniqueFd> ownFolder(int parent, const std::string& name, dev_t dev) {
    auto opened = system::openat(parent, name.c_str(), kOpenOwnFolder);
    if (!opened && opened.error().code == ENOENT) {
        if (auto made = system::mkdirat(parent, name.c_str(), 0700); !made && made.error().code != EEXIST)
            return std::nullopt;
        opened = system::openat(parent, name.c_str(), kOpenOwnFolder);
    }
    if (!opened)
        return std::nullopt;
    const auto stat = system::fstat(opened.value().get());
    if (!stat || !stat.value().isDir() || stat.value().uid != ::geteuid() || stat.value().dev != dev ||
        stat.value().mountRoot || (stat.value().mode & S_IWOTH))
        return std::nullopt;
    return std::move(opened).value();
}

std::string childPath(const std::string& folder, std::string_view name) {
    return folder == "/" ? folder + std::string(name) : folder + '/' + std::string(name);
}

// The folder of `path` that exists, `path` itself or the nearest above it.
std::optional<std::string> nearestExisting(std::string path) {
    for (;;) {
        if (system::fstatat(AT_FDCWD, path.c_str(), 0).ok())
            return path;
        if (path == "/")
            return std::nullopt;
        path = parentPath(path);
    }
}

Error holdsTheTrash(const std::string& trash) {
    return refusal(EINVAL, "the Trash " + quoted(trash) + " is inside it");
}

// Refuses the folder `entry` when the home trash is, or would be made, inside it; before anything is
// made.
Result<void> refuseIfHoldingHomeTrash(const FileStat& entry) {
    const std::string data = dataHome();
    const std::optional<std::string> existing = data.empty() ? std::nullopt : nearestExisting(childPath(data, "Trash"));
    if (!existing)
        return {};
    auto folder = system::open(existing->c_str(), O_RDONLY | O_DIRECTORY);
    if (folder && TRY(worded(isWithinFolder(folder.value().get(), entry))))
        return holdsTheTrash(childPath(data, "Trash"));
    return {};
}

bool makeFolders(const std::string& path) {
    for (std::size_t slash = 0; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string prefix = path.substr(0, slash);
        if (auto made = system::mkdirat(AT_FDCWD, prefix.c_str(), 0700); !made && made.error().code != EEXIST)
            return false;
    }
    return true;
}

// The mount point of the volume that holds the folder `folder` (a path without links).
std::string mountPointOf(std::string folder) {
    while (folder != "/") {
        const auto here = system::fstatat(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW);
        const std::string parent = parentPath(folder);
        const auto above = system::fstatat(AT_FDCWD, parent.c_str(), AT_SYMLINK_NOFOLLOW);
        if (!here || !above || here.value().mountRoot || here.value().dev != above.value().dev)
            return folder;
        folder = parent;
    }
    return folder;
}

// A trash that may take the entry: its folders open, its path for messages, and how its records name
// the original place (absolute in the home trash, from the volume's top elsewhere).
struct TrashFolders {
    UniqueFd trash;
    UniqueFd files;
    UniqueFd info;
    std::string shown;
    std::string recordBase; // the part of the original path the record leaves out ("" or "$topdir/")
};

std::optional<TrashFolders> completed(UniqueFd trash, std::string shown, std::string recordBase, dev_t dev) {
    std::optional<UniqueFd> files = ownFolder(trash.get(), "files", dev);
    std::optional<UniqueFd> info = ownFolder(trash.get(), "info", dev);
    if (!files || !info)
        return std::nullopt;
    return TrashFolders{std::move(trash), std::move(*files), std::move(*info), std::move(shown),
                        std::move(recordBase)};
}

std::optional<TrashFolders> homeTrash(dev_t dev) {
    const std::string data = dataHome();
    if (data.empty())
        return std::nullopt;
    const std::optional<std::string> existing = nearestExisting(data);
    if (!existing)
        return std::nullopt;
    const auto existingStat = system::fstatat(AT_FDCWD, existing->c_str(), 0);
    if (!existingStat || existingStat.value().dev != dev || !makeFolders(data))
        return std::nullopt;
    auto folder = system::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder)
        return std::nullopt;
    std::optional<UniqueFd> trash = ownFolder(folder.value().get(), "Trash", dev);
    if (!trash)
        return std::nullopt;
    return completed(std::move(*trash), childPath(data, "Trash"), std::string(), dev);
}

// The administrator's shared trash of a volume, used only when it is safe to share: a real folder
// with the sticky bit, so that no user can take another's part of it; our part of it is ours alone.
std::optional<TrashFolders> sharedTrash(int topFolder, const std::string& top, const std::string& uid,
                                        const std::string& recordBase, dev_t dev) {
    auto shared = system::openat(topFolder, ".Trash", kOpenOwnFolder);
    if (!shared)
        return std::nullopt;
    const auto stat = system::fstat(shared.value().get());
    if (!stat || !(stat.value().mode & S_ISVTX) || stat.value().dev != dev || stat.value().mountRoot)
        return std::nullopt;
    std::optional<UniqueFd> own = ownFolder(shared.value().get(), uid, dev);
    if (!own)
        return std::nullopt;
    return completed(std::move(*own), childPath(childPath(top, ".Trash"), uid), recordBase, dev);
}

std::optional<TrashFolders> volumeTrash(const std::string& top, dev_t dev) {
    auto topFolder = system::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    if (!topFolder)
        return std::nullopt;
    const auto topStat = system::fstat(topFolder.value().get());
    if (!topStat || topStat.value().dev != dev)
        return std::nullopt;
    const std::string uid = std::to_string(::geteuid());
    const std::string recordBase = top == "/" ? top : top + '/';
    if (auto folders = sharedTrash(topFolder.value().get(), top, uid, recordBase, dev))
        return folders;
    const std::string ownName = ".Trash-" + uid;
    std::optional<UniqueFd> own = ownFolder(topFolder.value().get(), ownName, dev);
    if (!own)
        return std::nullopt;
    return completed(std::move(*own), childPath(top, ownName), recordBase, dev);
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// `name` cut to at most `most` bytes, never in the middle of a character.
std::string fitted(const std::string& name, std::size_t most) {
    if (name.size() <= most)
        return name;
    std::size_t end = most;
    while (end > 0 && isContinuationByte(name[end]))
        --end;
    return name.substr(0, end);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// Adds the trashed folder `name` to the trash's cache of folder sizes, dropping the lines of folders
// no longer there. Only a cache: a folder of unknown size, or a failure, leaves it for the desktop to
// count afresh. `size` is what the caller counted while it checked the tree before it went.
void recordFolderSize(const TrashFolders& folders, const std::string& name, std::int64_t recordTime,
                      std::optional<std::uint64_t> size) {
    if (!size)
        return;
    std::string kept;
    if (auto old = system::openat(folders.trash.get(), "directorysizes", O_RDONLY | O_NOFOLLOW | O_NONBLOCK)) {
        std::string text;
        char buffer[8192];
        for (;;) {
            auto got = system::read(old.value().get(), buffer, sizeof buffer);
            if (!got || got.value() == 0 || text.size() > kLongestSizeCache)
                break;
            text.append(buffer, got.value());
        }
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::size_t lastSpace = line.rfind(' ');
            if (lastSpace == std::string::npos)
                continue;
            const std::optional<std::string> entry = percentDecoded(std::string_view(line).substr(lastSpace + 1));
            if (entry && *entry != name && entry->find('/') == std::string::npos &&
                system::fstatat(folders.files.get(), entry->c_str(), AT_SYMLINK_NOFOLLOW).ok())
                kept += line + '\n';
        }
    }
    kept += std::to_string(*size) + ' ' + std::to_string(recordTime) + ' ' + percentEncoded(name) + '\n';
    auto cache = ReplacingFile::create(folders.trash.get(), "directorysizes", 0600);
    if (!cache)
        return;
    (void)cache.value().write(kept.data(), kept.size());
    (void)cache.value().commit(Replace::Yes, Durability::Unflushed);
}

// Writes the record of the entry that is to become `trashName`; its modification time in seconds.
Result<std::int64_t> writeRecord(const TrashFolders& folders, const std::string& recordName,
                                 const std::string& originalPath, UniqueFd record) {
    const std::string shown = childPath(childPath(folders.shown, "info"), recordName);
    const std::string text = "[Trash Info]\nPath=" + percentEncoded(originalPath) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    TRY_VOID(worded(system::writeAll(record.get(), text.data(), text.size()), "writing", shown));
    // On the disk before the entry moves: an entry in the trash without its record is lost to the user.
    TRY_VOID(worded(system::fdatasync(record.get()), "writing", shown));
    const FileStat stat = TRY(worded(system::fstat(record.get()), "writing", shown));
    TRY_VOID(worded(system::close(record), "writing", shown));
    TRY_VOID(worded(system::fsync(folders.info.get()), "writing", shown));
    return static_cast<std::int64_t>(stat.mtime.tv_sec);
}

} // namespace

std::string percentEncoded(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~' || byte == '/';
        if (plain) {
            text += c;
        } else {
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        }
    }
    return text;
}

Result<Trashed> moveToTrash(int folder, const FileStat& folderStat, const std::string& name, const FileStat& entry,
                            const std::string& path, std::optional<std::uint64_t> treeBytes) {
    // Where the entry is, without links, for the record: the folder's real path, checked to be the
    // folder that was opened.
    const std::string folderPath = TRY(worded(system::realpath(parentPath(path).c_str())));
    const auto reached = system::fstatat(AT_FDCWD, folderPath.c_str(), 0);
    if (!reached || !reached.value().sameFileAs(folderStat))
        return refusal(EBUSY, "its folder was moved while it was being deleted");
    const std::string originalPath = childPath(folderPath, name);

    if (entry.isDir())
        TRY_VOID(refuseIfHoldingHomeTrash(entry));
    std::optional<TrashFolders> folders = homeTrash(folderStat.dev);
    if (!folders)
        folders = volumeTrash(mountPointOf(folderPath), folderStat.dev);
    if (!folders)
        return Trashed::NoTrash;
    if (entry.isDir() && TRY(worded(isWithinFolder(folders->trash.get(), entry))))
        return holdsTheTrash(folders->shown);
    // What is in the Trash already has nowhere further to go: it is deleted for good, and an entry of
    // the Trash itself loses its record with it (the checks that could refuse the delete were made).
    const FileStat trashed = TRY(worded(system::fstat(folders->files.get())));
    if (folderStat.sameFileAs(trashed)) {
        (void)system::unlinkat(folders->info.get(), (name + std::string(kInfoSuffix)).c_str(), 0);
        return Trashed::NoTrash;
    }
    if (TRY(worded(isWithinFolder(folder, trashed))))
        return Trashed::NoTrash;
    const std::string recordPath = originalPath.substr(folders->recordBase.size());

    for (int variant = 1; variant <= kMostNameVariants; ++variant) {
        const std::string suffix = variant == 1 ? std::string() : '.' + std::to_string(variant);
        const std::string trashName = fitted(name, kLongestTrashName - suffix.size()) + suffix;
        const std::string recordName = trashName + std::string(kInfoSuffix);
        // Made exclusively: the record's name is what claims the entry's name in the trash.
        auto record = system::openat(folders->info.get(), recordName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                     0600);
        if (!record && record.error().code == EEXIST)
            continue;
        if (!record)
            return systemFailure(record.error(), "writing", childPath(childPath(folders->shown, "info"), recordName));
        const auto dropRecord = [&] { (void)system::unlinkat(folders->info.get(), recordName.c_str(), 0); };
        if (system::fstatat(folders->files.get(), trashName.c_str(), AT_SYMLINK_NOFOLLOW).ok()) {
            dropRecord();
            continue;
        }
        Result<std::int64_t> recorded = writeRecord(*folders, recordName, recordPath, std::move(record).value());
        if (!recorded) {
            dropRecord();
            return recorded.releaseError();
        }
        auto moved = renameNoReplace(folder, name.c_str(), folders->files.get(), trashName.c_str());
        if (!moved) {
            dropRecord();
            if (moved.error().code == EEXIST)
                continue;
            if (moved.error().code == EXDEV)
                return Trashed::NoTrash; // a trash folder on a volume of its own after all
            return systemFailure(moved.error());
        }
        if (entry.isDir())
            recordFolderSize(*folders, trashName, recorded.value(), treeBytes);
        return Trashed::InTrash;
    }
    return refusal(EEXIST, "the Trash " + quoted(folders->shown) + " holds too many entries of its name");
}

} // namespace platform::fs
