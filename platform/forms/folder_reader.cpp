/*
 * Reads a folder's entries and tells folders from everything else, following symbolic links. One
 * readdir walk serves the three public readers. Two of them decode the names to text and sort them
 * once the walk has ended; walkStoredEntries hands on the stored bytes in the order the system
 * gives them. An open or read failure comes back as an Error carrying the errno value.
 */
#include "platform/forms/folder_reader.h"
#include "platform/bridge/error_text.h"

#include "platform/bridge/path_text.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FolderReader) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// The entry type usually answers without a system call. A link or an unknown type needs fstatat,
// whose flags of 0 follow links: a link to a folder counts as a folder, a dangling one does not.
// The name is resolved against dirFd, so the directory must still be open.
bool isFolder(int dirFd, const dirent* entry) {
    switch (entry->d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st;
        return ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    default:
        return false;
    }
}

// Case-insensitive order, ties broken by the exact text. The folded keys are made once per name, which is
// several times faster on a large folder than folding inside every comparison.
void sortForReading(std::vector<QString>& names) {
    struct Keyed {
        QString key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    // Braced initialisers run left to right, so the key is made before the name is moved away.
    for (QString& name : names)
        keyed.push_back({readingKey(name), std::move(name)});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return readsBefore(a.key, a.name, b.key, b.name); });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].name);
}

} // namespace

namespace {

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One readdir walk over the folder's visible entries (and its hidden ones when asked), handing each to
// `take(isFolder, name)`.
template <class Take> Result<void> walkFolder(const QString& folder, Take take, HiddenEntries hidden = HiddenEntries::Left) {
    const std::string bytes = pathToBytes(folder);
    DIR* dir = ::opendir(bytes.c_str());
    if (!dir) {
        const int code = errno;
        return errorFromText(code, Texts::tr("Cannot open the folder %1: %2")
                                       .arg(folder, QString::fromLocal8Bit(std::strerror(code))));
    }
    const int fd = ::dirfd(dir);
    // readdir returns null both at the end and on failure; only errno tells them apart. It is
    // cleared before each call because fstatat or the callback may have set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' || (hidden == HiddenEntries::Listed && !isDotOrDotDot(entry->d_name)))
            take(isFolder(fd, entry), entry->d_name);
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return errorFromText(readError, Texts::tr("Cannot read the folder %1: %2")
                                            .arg(folder, QString::fromLocal8Bit(std::strerror(readError))));
    return {};
}

QString nameOf(const char* bytes) {
    return pathFromBytes(bytes, std::strlen(bytes));
}

} // namespace

Result<std::vector<QString>> readFolder(const QString& folder, EntryKind kind) {
    std::vector<QString> names;
    // On a read error this returns early, dropping the names gathered so far.
    TRY_VOID(walkFolder(folder, [&](bool isFolder, const char* name) {
        if (isFolder == (kind == EntryKind::Folders))
            names.push_back(nameOf(name));
    }));
    sortForReading(names);
    return names;
}

Result<FolderContents> readFolderContents(const QString& folder, HiddenEntries hidden) {
    FolderContents contents;
    TRY_VOID(walkFolder(
        folder, [&](bool isFolder, const char* name) { (isFolder ? contents.folders : contents.files).push_back(nameOf(name)); },
        hidden));
    sortForReading(contents.folders);
    sortForReading(contents.files);
    return contents;
}

// `name` points into the directory entry and may be overwritten by the next read, so `take` must
// copy what it keeps. Entries seen before a read error have already been delivered.
Result<void> walkStoredEntries(const QString& folder, HiddenEntries hidden,
                               const std::function<void(const char* name, bool isFolder)>& take) {
    return walkFolder(folder, [&](bool isFolder, const char* name) { take(name, isFolder); }, hidden);
}

QString readingKey(const QString& name) {
    return name.toCaseFolded();
}

// "README" and "readme" fold to the same key, so the exact text decides: "README" comes first, as
// 'R' (0x52) is below 'r' (0x72).
bool readsBefore(const QString& keyA, const QString& nameA, const QString& keyB, const QString& nameB) {
    const int folded = keyA.compare(keyB);
    return folded != 0 ? folded < 0 : nameA < nameB;
}

// The root already ends in a separator: "/" and "etc" give "/etc", not "//etc".
QString childPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace platform
