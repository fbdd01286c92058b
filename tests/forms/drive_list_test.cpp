/*
 * Builds a drive list from a made-up mount table, then moves its selection in two ways to check
 * which mounts are listed and which moves raise Change.
 */
#include "platform/forms/drive_list.h"

#include "support/temp_dir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDir;

TEST(DriveList, ShowsTheVolumesByMountPointAndRaisesChangeForAnotherDrive) {
    TempDir dir;
    const QString usb = dir.createDir(QStringLiteral("usb"));
    // Three mounts but two entries: the proc row is left out.
    const QByteArray table = "1 0 254:0 / / rw - ext4 /dev/vda rw\n2 1 0:5 / /proc rw - proc proc rw\n"
                             "3 1 8:17 / " + usb.toLocal8Bit() + " rw - vfat /dev/sdb1 rw\n";
    const QByteArray tablePath = dir.createFile(QStringLiteral("mountinfo"), table).toLocal8Bit();

    DriveList drives(nullptr, tablePath.constData());
    ASSERT_EQ(drives.count(), 2);
    EXPECT_EQ(drives.itemText(0), QStringLiteral("/"));
    EXPECT_EQ(drives.itemText(1), usb);
    EXPECT_EQ(drives.drive(), QStringLiteral("/")); // the tests run outside the temporary folder

    QSignalSpy changes(&drives, &DriveList::Change);
    drives.setDrive(usb);
    EXPECT_EQ(drives.drive(), usb);
    EXPECT_EQ(changes.count(), 1);
    // Choosing the drive already selected raises nothing.
    drives.setDrive(usb);
    EXPECT_EQ(changes.count(), 1);

    // /etc lies under "/" and not under usb, so the selection moves back, but silently: the count
    // stays 1 until setDrive makes it 2.
    drives.showVolumeOf(QStringLiteral("/etc"));
    EXPECT_EQ(drives.drive(), QStringLiteral("/"));
    EXPECT_EQ(changes.count(), 1);
    drives.setDrive(usb);
    EXPECT_EQ(changes.count(), 2);
}
