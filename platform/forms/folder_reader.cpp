#include "platform/forms/folder_reader.h"

#include "platform/core/path_codec.h"


#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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

bool lessForReading(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

Result<std::vector<QString>> readFolder(const QString& folder, EntryKind kind) {
    const std::string bytes = pathToBytes(folder);
    DIR* dir = ::opendir(bytes.c_str());
    if (!dir) {
        const int code = errno;
        return Error(code, QStringLiteral("Cannot open the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(code))));
    }
    const int fd = ::dirfd(dir);
    std::vector<QString> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (isFolder(fd, entry) == (kind == EntryKind::Folders))
            names.push_back(pathFromBytes(entry->d_name, std::strlen(entry->d_name)));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return Error(readError, QStringLiteral("Cannot read the folder %1: %2")
                                    .arg(folder, QString::fromLocal8Bit(std::strerror(readError))));
    std::sort(names.begin(), names.end(), lessForReading);
    return names;
}

QString childPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace platform
