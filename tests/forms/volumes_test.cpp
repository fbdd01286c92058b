#include "platform/forms/volumes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using testing_support::TempDir;

TEST(Volumes, KeepsOnlyVolumesAUserWorksIn) {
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

TEST(Volumes, ReadsAMountTableOnceEachSortedAndDecoded) {
    TempDir dir;
    dir.createDir(QStringLiteral("data"));
    dir.createDir(QStringLiteral("with space"));
    dir.createFile(QStringLiteral("hosts"));
    const QByteArray root = dir.path().toLocal8Bit();
    const QByteArray table = "proc /proc proc rw 0 0\n"
                             "/dev/vda / ext4 rw 0 0\n"
                             "tmpfs /run tmpfs rw 0 0\n"
                             "/dev/vdb " +
                             root +
                             "/data ext4 rw 0 0\n"
                             "/dev/vdc " +
                             root +
                             "/data xfs rw 0 0\n" // mounted over the first
                             "/dev/vdd " +
                             root +
                             "/with\\040space vfat rw 0 0\n"
                             "/dev/vda " +
                             root +
                             "/hosts ext4 rw 0 0\n" // a bind mount of one file
                             "/dev/vde " +
                             root + "/gone ext4 rw 0 0\n";
    const QString tablePath = dir.createFile(QStringLiteral("mounts"), table);

    const auto volumes = workVolumes(tablePath.toLocal8Bit().constData());
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mountPoint, QStringLiteral("/"));
    EXPECT_EQ(volumes[1].mountPoint, dir.path(QStringLiteral("data")));
    EXPECT_EQ(volumes[1].type, QStringLiteral("xfs"));
    EXPECT_EQ(volumes[2].mountPoint, dir.path(QStringLiteral("with space")));
}

TEST(Volumes, APathLiesOnTheLongestMountPointThatHoldsIt) {
    const std::vector<Volume> volumes = {
        {QStringLiteral("/"), {}}, {QStringLiteral("/home"), {}}, {QStringLiteral("/home/ann/usb"), {}}};
    EXPECT_EQ(volumeOf(QStringLiteral("/etc"), volumes), QStringLiteral("/"));
    EXPECT_EQ(volumeOf(QStringLiteral("/home"), volumes), QStringLiteral("/home"));
    EXPECT_EQ(volumeOf(QStringLiteral("/homes/x"), volumes), QStringLiteral("/"));
    EXPECT_EQ(volumeOf(QStringLiteral("/home/ann/usb/a"), volumes), QStringLiteral("/home/ann/usb"));
    EXPECT_EQ(volumeOf(QStringLiteral("/home/ann/usbx"), volumes), QStringLiteral("/home"));
}

TEST(Volumes, EachVolumeHasACurrentFolder) {
    TempDir dir;
    const QString work = dir.createDir(QStringLiteral("work"));
    const QString other = dir.createDir(QStringLiteral("other"));
    const std::vector<Volume> volumes = {{QStringLiteral("/"), {}}, {dir.path(), {}}, {other, {}}};
    const QString before = processCurrentFolder();
    ASSERT_EQ(::chdir(work.toLocal8Bit().constData()), 0);

    EXPECT_EQ(processCurrentFolder(), work);
    EXPECT_EQ(currentFolderOfVolume(dir.path(), volumes), work);
    EXPECT_EQ(currentFolderOfVolume(other, volumes), other);
    EXPECT_EQ(currentFolderOfVolume(QStringLiteral("/"), volumes), QStringLiteral("/"));

    ASSERT_EQ(::chdir(before.toLocal8Bit().constData()), 0);
}
