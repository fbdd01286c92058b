/*
 * Tests how mounted volumes are chosen and how paths are matched to them. Handwritten mount tables
 * stand in for the system's own, with mount points inside a temporary folder, so workVolumes can
 * be checked on exact input. The later tests pass a ready list of volumes to volumeOf and
 * currentFolderOfVolume, which need no table. Throughout, one path lies inside another only at a
 * whole folder name, not at a mere common prefix of the text.
 */
#include "platform/forms/volumes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using testing_support::TempDir;

TEST(Volumes, KeepsOnlyVolumesAUserWorksIn) {
    // The type alone does not decide: tmpfs counts at /tmp but not at /run or /dev/shm. The last
    // row guards the boundary, since "/runner" begins with "/run" but is not inside it.
    struct Row {
        const char* type;
        const char* mountPoint;
        bool work;
    } rows[] = {
        {"ext4", "/", true},
        {"btrfs", "/home", true},
        {"vfat", "/media/usb stick", true},
        {"tmpfs", "/tmp", true},
        {"nfs4", "/srv/share", true},
        {"proc", "/proc", false},
        {"sysfs", "/sys", false},
        {"cgroup2", "/sys/fs/cgroup", false},
        {"tmpfs", "/run", false},
        {"tmpfs", "/run/user/1000", false},
        {"tmpfs", "/sys/fs/cgroup", false},
        {"tmpfs", "/dev/shm", false},
        {"devpts", "/dev/pts", false},
        {"squashfs", "/snap/core/1", false},
        {"ext4", "/runner", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isWorkVolume(QString::fromLatin1(row.type), QString::fromLatin1(row.mountPoint)), row.work)
            << row.type << " " << row.mountPoint;
}

Volume localVolume(const QString& mountPoint) {
    // A local volume uses its mount point as its name too, and the empty field is the one that
    // holds a connected folder for network volumes.
    return Volume{mountPoint, QStringLiteral("ext4"), mountPoint, {}, VolumeKind::Local};
}

// One line of a mountinfo table: the device, the mounted folder of its file system, the mount point,
// the type and the file system's own options.
QByteArray mountLine(int id, const char* device, const QByteArray& root, const QByteArray& mountPoint,
                     const char* type, const char* superOptions = "rw") {
    // The lone hyphen closes the optional fields, of which "shared:1" is one, so the type is found
    // after it and not at a fixed position.
    return QByteArray::number(id) + " 1 " + device + " " + root + " " + mountPoint + " rw,relatime shared:1 - " +
           type + " /dev/x " + superOptions + "\n";
}

TEST(Volumes, ReadsAMountTableOnceEachSortedAndDecoded) {
    TempDir dir;
    dir.createDir(QStringLiteral("data"));
    dir.createDir(QStringLiteral("with space"));
    dir.createFile(QStringLiteral("hosts"));
    const QByteArray root = dir.path().toLocal8Bit();
    // Of the eight mounts, /proc and /run are no work volumes, the two on "data" count once,
    // "hosts" is a file, and "gone" was never created. That leaves three.
    const QByteArray table = mountLine(20, "0:5", "/", "/proc", "proc") + mountLine(21, "254:0", "/", "/", "ext4") +
                             mountLine(22, "0:6", "/", "/run", "tmpfs") +
                             mountLine(23, "254:1", "/", root + "/data", "ext4") +
                             mountLine(24, "254:2", "/", root + "/data", "xfs") + // mounted over the first
                             mountLine(25, "254:3", "/", root + "/with\\040space", "vfat") +
                             mountLine(26, "254:0", "/etc/hosts", root + "/hosts", "ext4") + // one file
                             mountLine(27, "254:4", "/", root + "/gone", "ext4") + "a line that is no mount\n";
    const QString tablePath = dir.createFile(QStringLiteral("mountinfo"), table);

    const auto volumes = workVolumes(tablePath.toLocal8Bit().constData());
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mountPoint, QStringLiteral("/"));
    EXPECT_EQ(volumes[1].mountPoint, dir.path(QStringLiteral("data")));
    // Both mounts share one mount point, and the later line wins because it covers the earlier
    // one.
    EXPECT_EQ(volumes[1].type, QStringLiteral("xfs"));
    EXPECT_EQ(volumes[2].mountPoint, dir.path(QStringLiteral("with space")));
    EXPECT_EQ(volumes[2].name, volumes[2].mountPoint);
    EXPECT_EQ(volumes[2].kind, VolumeKind::Local);
}

// A bind mount of a folder that another listed mount of the same device already shows is left out; a
// btrfs subvolume has a root of its own and stays, and so does a folder bound in from a device that no
// other listed mount shows (as a container's shared folder is).
TEST(Volumes, LeavesOutBindMountsOfAFolderInsideAnotherVolume) {
    TempDir dir;
    const QByteArray root = dir.path().toLocal8Bit();
    // The mount points have to exist as folders, or they would be left out for that reason and not
    // for being bind mounts.
    for (const char* name : {"home", "bound", "srv", "shared", "snapshots", "again"})
        dir.createDir(QString::fromLatin1(name));
    const QByteArray table =
        mountLine(1, "0:30", "/@", "/", "btrfs", "rw,subvol=/@") +
        mountLine(2, "0:30", "/@home", root + "/home", "btrfs", "rw,subvol=/@home") +
        mountLine(3, "0:30", "/@home/ann/photos", root + "/bound", "btrfs", "rw,subvol=/@home") +
        mountLine(4, "254:1", "/", root + "/srv", "ext4") +
        mountLine(5, "254:1", "/www/site", root + "/again", "ext4") + // bound out of the volume at srv
        mountLine(6, "254:9", "/host/projects", root + "/shared", "ext4") +
        mountLine(7, "0:30", "/@snapshots", root + "/snapshots", "btrfs", "rw,subvol=/@snapshots");
    const QString tablePath = dir.createFile(QStringLiteral("mountinfo"), table);

    QStringList listed;
    for (const Volume& v : workVolumes(tablePath.toLocal8Bit().constData()))
        listed.append(v.mountPoint);
    // The result is ordered by mount point, not by table line: "srv" is mounted fourth but listed
    // last.
    EXPECT_EQ(listed, QStringList({QStringLiteral("/"), dir.path(QStringLiteral("home")), dir.path(QStringLiteral("shared")),
                                   dir.path(QStringLiteral("snapshots")), dir.path(QStringLiteral("srv"))}));
}

TEST(Volumes, APathLiesOnTheLongestMountPointThatHoldsIt) {
    const std::vector<Volume> volumes = {
        localVolume(QStringLiteral("/")), localVolume(QStringLiteral("/home")),
        localVolume(QStringLiteral("/home/ann/usb"))};
    EXPECT_EQ(volumeOf(QStringLiteral("/etc"), volumes), QStringLiteral("/"));
    EXPECT_EQ(volumeOf(QStringLiteral("/home"), volumes), QStringLiteral("/home"));
    // "/homes" shares its first letters with "/home" but is a different folder, so only "/" holds
    // it.
    EXPECT_EQ(volumeOf(QStringLiteral("/homes/x"), volumes), QStringLiteral("/"));
    EXPECT_EQ(volumeOf(QStringLiteral("/home/ann/usb/a"), volumes), QStringLiteral("/home/ann/usb"));
    // "usbx" is not inside "usb", so the next shorter mount point, "/home", is the answer.
    EXPECT_EQ(volumeOf(QStringLiteral("/home/ann/usbx"), volumes), QStringLiteral("/home"));
}

TEST(Volumes, EachVolumeHasACurrentFolder) {
    TempDir dir;
    const QString work = dir.createDir(QStringLiteral("work"));
    const QString other = dir.createDir(QStringLiteral("other"));
    const QString server = dir.createDir(QStringLiteral("server"));
    const QString connected = dir.createDir(QStringLiteral("server/home/ann"));
    const std::vector<Volume> volumes = {
        localVolume(QStringLiteral("/")), localVolume(dir.path()), localVolume(other),
        Volume{server, QStringLiteral("sftp"), QStringLiteral("ann on server"), connected, VolumeKind::Network}};
    // The current folder belongs to the whole process, so it is remembered here and restored at
    // the end. The checks in between are EXPECT, which lets a failing one still reach that last
    // step.
    const QString before = processCurrentFolder();
    ASSERT_EQ(::chdir(work.toLocal8Bit().constData()), 0);

    EXPECT_EQ(processCurrentFolder(), work);
    // The process stands in "work", whose longest mount point is the temporary folder, so that
    // volume reports "work" itself.
    EXPECT_EQ(currentFolderOfVolume(dir.path(), volumes), work);
    // The process is not on this volume, so its current folder is its mount point.
    EXPECT_EQ(currentFolderOfVolume(other, volumes), other);
    EXPECT_EQ(currentFolderOfVolume(server, volumes), connected); // the folder its location named
    // "/" also contains "work" as a path, but a longer mount point holds it, so the root volume
    // falls back to its own top.
    EXPECT_EQ(currentFolderOfVolume(QStringLiteral("/"), volumes), QStringLiteral("/"));

    ASSERT_EQ(::chdir(before.toLocal8Bit().constData()), 0);
}
