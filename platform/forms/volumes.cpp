/*
 * Turns a mount table into the list of local volumes, adds the network mounts, and finds the
 * volume a path lies on. workVolumes parses and filters line by line, then compares the survivors
 * with each other, since a bind mount shows only against the others. The lookups at the end work
 * on the list the caller passes in; no list is kept between calls.
 */
#include "platform/forms/volumes.h"

#include "platform/bridge/path_text.h"
#include "platform/vfs/network_mounts.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isUnder(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // Past the equality test, a path that starts with `folder` is longer than it, so at() stays in
    // range. The separator check keeps "/media/usb2" from counting as under "/media/usb".
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

// The kernel writes space, tab, newline and backslash in a mount table's paths as \ and three octal digits.
std::string unescaped(const std::string& field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. A decoded backslash is not read again,
            // so \134040 becomes the text \040.
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

struct MountLine {
    std::string device; // major:minor
    std::string root;   // the folder of the file system that is mounted
    std::string mountPoint;
    std::string type;
    std::string superOptions;
};

// One line of /proc/self/mountinfo: ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE
// SOURCE SUPER-OPTIONS.
std::optional<MountLine> parsed(const std::string& line) {
    std::istringstream fields(line);
    std::string id, parent, field;
    MountLine mount;
    if (!(fields >> id >> parent >> mount.device >> mount.root >> mount.mountPoint >> field))
        return std::nullopt;
    // Skips the optional fields, of which there may be none. If the line ends first, `field` keeps
    // its last value and the check below rejects the line.
    while (fields >> field && field != "-") {
    }
    std::string source;
    if (field != "-" || !(fields >> mount.type >> source))
        return std::nullopt;
    fields >> mount.superOptions;
    // Decoded only after the split, as a decoded space would have cut the path in two.
    mount.root = unescaped(mount.root);
    mount.mountPoint = unescaped(mount.mountPoint);
    return mount;
}

// Strictly below: a folder is not below itself, so workVolumes can compare a mount with itself,
// and two mounts of the same root both stay.
bool isBelow(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A btrfs subvolume mounted by itself has the subvolume as its root, like a bind mount of a folder,
// but is a volume of its own.
bool isSubvolumeMount(const MountLine& mount) {
    if (mount.type != "btrfs")
        return false;
    std::istringstream options(mount.superOptions);
    for (std::string option; std::getline(options, option, ',');) {
        // With subvol=/@home, root /@home is the subvolume itself, while root /@home/docs is a
        // bind of a folder in it. subvolid= does not match the prefix.
        if (option.rfind("subvol=", 0) == 0)
            return option.substr(7) == mount.root;
    }
    return false;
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
    std::map<std::string, MountLine> byMountPoint; // a later mount on the same point hides the earlier one
    std::ifstream table(mountTable);
    for (std::string line; std::getline(table, line);) {
        std::optional<MountLine> mount = parsed(line);
        if (!mount)
            continue;
        if (!isWorkVolume(QString::fromLocal8Bit(mount->type.c_str()), pathFromBytes(mount->mountPoint)))
            continue;
        struct stat st;
        if (::stat(mount->mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // The key is copied into the map before the assignment moves the strings out of `mount`.
        byMountPoint[mount->mountPoint] = std::move(*mount);
    }
    std::vector<Volume> volumes;
    for (const auto& [mountPoint, mount] : byMountPoint) {
        const bool bindOfAFolder =
            !isSubvolumeMount(mount) && std::any_of(byMountPoint.begin(), byMountPoint.end(), [&](const auto& other) {
                // With device 8:1 mounted whole at / (root /) and its folder /srv/data at /mnt,
                // the second is dropped; without the first in the map it stays.
                return other.second.device == mount.device && isBelow(mount.root, other.second.root);
            });
        if (bindOfAFolder)
            continue;
        const QString path = pathFromBytes(mountPoint);
        volumes.push_back(Volume{path, QString::fromLocal8Bit(mount.type.c_str()), path, {}, VolumeKind::Local});
    }
    return volumes;
}

std::vector<Volume> allVolumes(const char* mountTable) {
    std::vector<Volume> volumes = workVolumes(mountTable);
    for (const NetworkMount& mount : networkMounts())
        volumes.push_back(Volume{mount.path, mount.scheme, mount.name, mount.startFolder, VolumeKind::Network});
    return volumes;
}

QString volumeOf(const QString& path, const std::vector<Volume>& volumes) {
    QString best;
    for (const Volume& v : volumes) {
        // For /home/x, both / and /home match and the longer /home wins, whatever the order of the
        // list.
        if (isUnder(path, v.mountPoint) && v.mountPoint.size() > best.size())
            best = v.mountPoint;
    }
    return best;
}

QString processCurrentFolder() {
    std::string buffer(PATH_MAX, '\0');
    // Doubles the buffer while the path does not fit; any other failure, such as a deleted current
    // folder, gives "/".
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
    // The process's folder wins over a start folder, but only for the innermost volume that holds
    // it: in /home/x with /home mounted, asking for / gives / itself.
    if (volumeOf(cwd, volumes) == mountPoint)
        return cwd;
    for (const Volume& v : volumes) {
        if (v.mountPoint == mountPoint && !v.startFolder.isEmpty())
            return v.startFolder;
    }
    return mountPoint;
}

} // namespace platform
