/*
 * Drives a FileList with simulated mouse and key events over a real temporary folder, then reads
 * back its path, rows and highlighted name. The fixture fills the folder before it assigns the
 * path; tests that change the disk afterwards call Refresh before they count rows again. A new
 * reading, whether by Refresh or by setPath, is expected to drop the highlight.
 */
#include "platform/forms/file_list.h"

#include "platform/bridge/path_text.h"
#include "platform/forms/folder_reader.h"
#include "support/temp_dir.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using testing_support::TempDir;

namespace {

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createFile(QStringLiteral("one.txt"));
        dir.createFile(QStringLiteral("two.txt"));
        dir.createDir(QStringLiteral("folder"));
        list.resize(300, 300);
        list.show();
        ASSERT_TRUE(list.setPath(dir.path()).ok());
    }

    void clickRow(int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
    }

    TempDir dir;
    FileList list;
};

} // namespace

TEST_F(FileListTest, ListsTheFilesOfItsPathWithNothingHighlighted) {
    EXPECT_EQ(list.path(), dir.path());
    // Three entries were created, but the subfolder is not a file, so two rows remain.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.entryName(0), QStringLiteral("one.txt"));
    EXPECT_EQ(list.fileName(), QString());
}

TEST_F(FileListTest, AClickHighlightsAFileAndRaisesClick) {
    QSignalSpy clicks(&list, &FileList::Click);
    clickRow(1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.fileName(), QStringLiteral("two.txt"));
    // Up from row 1 lands on row 0, and a highlight moved by key raises Click just as the mouse
    // does.
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(list.fileName(), QStringLiteral("one.txt"));
}

TEST_F(FileListTest, AssigningThePathOrRefreshingListsAgainAndClearsTheHighlight) {
    clickRow(0);
    dir.createFile(QStringLiteral("three.txt"));
    list.Refresh();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.fileName(), QString());

    clickRow(0);
    ASSERT_TRUE(list.setPath(dir.path()).ok());
    EXPECT_EQ(list.fileName(), QString());

    // A failed assignment keeps the former path and its three rows, whereas the Refresh below
    // empties the list once the folder itself is gone.
    auto failed = list.setPath(dir.path(QStringLiteral("missing")));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(list.path(), dir.path());
    EXPECT_EQ(list.count(), 3);

    QDir(dir.path()).removeRecursively();
    list.Refresh();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(FileListTest, ANameThatIsNotUtf8IsPickedAndNamesTheSameFile) {
    // 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue. The hyphen also ends the hex
    // escape, which would otherwise take the b of "broken" as a further digit.
    const std::string raw = dir.bytes() + "/\xc3\x28-broken";
    const int fd = ::open(raw.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    list.Refresh();
    ASSERT_EQ(list.count(), 3);
    clickRow(2); // the undecodable byte sorts after the letters
    EXPECT_EQ(pathToBytes(childPath(list.path(), list.fileName())), raw);
    EXPECT_EQ(::unlink(pathToBytes(childPath(list.path(), list.fileName())).c_str()), 0);
}
