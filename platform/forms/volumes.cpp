#include "platform/forms/volumes.h"

#include "platform/bridge/path_text.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <map>
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isUnder(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

bool isWorkVolume(const QString& type, const QString& mountPoint) {
    static const QSet<QString> pseudoTypes = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),       QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),     QStringLiteral("devtmpfs"),    QStringLiteral("devpts"),
        QStringLiteral("mqueue"),      QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
        QStringLiteral("securityfs"),  QStringLiteral("pstore"),      QStringLiteral("bpf"),
        QStringLiteral("configfs"),    QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),        QStringLiteral("rpc_pipefs"),  QStringLiteral("selinuxfs"),
        QStringLiteral("ramfs"),       QStringLiteral("squashfs"),    QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"),
    };
    if (pseudoTypes.contains(type))
        return false;
    for (const char* system : {"/proc", "/sys", "/dev", "/run"}) {
        if (isUnder(mountPoint, QString::fromLatin1(system)))
            return false;
    }
    return mountPoint.startsWith(QLatin1Char('/'));
}

std::vector<Volume> workVolumes(const char* mountTable) {
    std::map<QString, Volume> byMountPoint; // a later mount on the same point hides the earlier one
    if (FILE* table = ::setmntent(mountTable, "r")) {
        mntent entry;
        char buffer[4096];
        while (::getmntent_r(table, &entry, buffer, sizeof buffer)) {
            const QString mountPoint = pathFromBytes(std::string(entry.mnt_dir));
            const QString type = QString::fromLocal8Bit(entry.mnt_type);
            if (!isWorkVolume(type, mountPoint))
                continue;
            struct stat st;
            if (::stat(entry.mnt_dir, &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            byMountPoint[mountPoint] = Volume{mountPoint, type};
        }
        ::endmntent(table);
    }
    std::vector<Volume> volumes;
    for (auto& [mountPoint, volume] : byMountPoint)
        volumes.push_back(std::move(volume));
    return volumes;
}

QString volumeOf(const QString& path, const std::vector<Volume>& volumes) {
    QString best;
    for (const Volume& v : volumes) {
        if (isUnder(path, v.mountPoint) && v.mountPoint.size() > best.size())
            best = v.mountPoint;
    }
    return best;
}

QString processCurrentFolder() {
    std::string buffer(PATH_MAX, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QStringLiteral("/");
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return pathFromBytes(buffer);
}

QString currentFolderOfVolume(const QString& mountPoint, const std::vector<Volume>& volumes) {
    const QString cwd = processCurrentFolder();
    return volumeOf(cwd, volumes) == mountPoint ? cwd : mountPoint;
}

} // namespace platform
