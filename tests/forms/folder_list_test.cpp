/*
 * Exercises a FolderList over a small tree in a temporary folder, with "top" open at the start of
 * each test. The list is one column: the ancestors from "/" down, the open folder, then its
 * subfolders, so the tests find rows relative to the open one. Signal spies separate Click, raised
 * when the highlight moves, from Change, raised when another folder is opened, and from
 * OpenFailed. Row numbers hold for one listing and are looked up again after the path changes.
 */
#include "platform/forms/folder_list.h"
#include "platform/bridge/error_text.h"

#include "support/temp_dir.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDir;

namespace {

// Row of the entry listed under `name`, -1 if there is none.
int rowOf(const FolderList& list, const QString& name) {
    for (int row = 0; row < list.count(); ++row) {
        if (list.entryName(row) == name)
            return row;
    }
    return -1;
}

QPoint centreOf(FolderList& list, int row) {
    // visualRect gives viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the list itself.
    return list.visualRect(list.model()->index(row, 0)).center();
}

// A user's double click: press and release, then the second press that the system reports as a double
// click.
void doubleClick(FolderList& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, row));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, row));
}

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createDir(QStringLiteral("top/alpha/deep"));
        dir.createDir(QStringLiteral("top/Beta"));
        dir.createFile(QStringLiteral("top/file.txt"));
        list.resize(300, 400);
        list.show();
        ASSERT_TRUE(list.setPath(dir.path(QStringLiteral("top"))).ok());
    }

    TempDir dir;
    FolderList list;
};

} // namespace

TEST_F(FolderListTest, ListsTheAncestorsTheOpenFolderAndItsSubfolders) {
    const QString top = dir.path(QStringLiteral("top"));
    EXPECT_EQ(list.path(), top);
    const int open = rowOf(list, QStringLiteral("top"));
    // Row 0 is "/", so "top" must stand lower; this also stops the test on -1 before open - 1 is
    // used as a row.
    ASSERT_GT(open, 0);
    EXPECT_EQ(list.entryName(0), QStringLiteral("/"));
    EXPECT_EQ(list.entryPath(0), QStringLiteral("/"));
    EXPECT_EQ(list.entryPath(open - 1), dir.path());
    EXPECT_EQ(list.entryPath(open), top);
    // Rows 0 to open make open + 1 entries, and the two subfolders make open + 3. For a folder
    // /tmp/x/top, open is 3 and the count is 6.
    EXPECT_EQ(list.count(), open + 3); // alpha, Beta; never the file
    EXPECT_EQ(list.entryPath(open + 1), top + QStringLiteral("/alpha"));
    // Sorting ignores case here: by byte value "Beta" would come before "alpha".
    EXPECT_EQ(list.entryPath(open + 2), top + QStringLiteral("/Beta"));
    EXPECT_EQ(list.highlightedRow(), open);
}

TEST_F(FolderListTest, AClickOnlyHighlightsAndOpeningChangesThePath) {
    QSignalSpy clicks(&list, &FolderList::Click);
    QSignalSpy changes(&list, &FolderList::Change);
    const int alpha = rowOf(list, QStringLiteral("alpha"));

    // A single click does not rebuild the list, so the row number in alpha is still good for the
    // double click further down.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, alpha));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top")));
    EXPECT_EQ(list.highlightedRow(), alpha);

    doubleClick(list, alpha);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top/alpha")));
    // The rows now belong to "top/alpha", whose one subfolder comes last.
    EXPECT_EQ(list.entryName(list.count() - 1), QStringLiteral("deep"));

    // Up again through an ancestor, from the keyboard.
    list.highlightRow(rowOf(list, QStringLiteral("top")));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top")));

    // Moving the highlight with the keyboard is a click too.
    clicks.clear();
    // Opening "top" left the highlight on its own row, and the first subfolder is directly below
    // it, so one step down reaches "alpha".
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.entryName(list.highlightedRow()), QStringLiteral("alpha"));
}

TEST_F(FolderListTest, AssigningThePathRaisesChangeOnlyWhenItChanges) {
    QSignalSpy changes(&list, &FolderList::Change);
    // The trailing slash is only another spelling of the open folder, so the assignment succeeds
    // without a Change.
    ASSERT_TRUE(list.setPath(dir.path(QStringLiteral("top/"))).ok());
    EXPECT_EQ(changes.count(), 0);
    // The ".." is resolved before the path is stored: "top/alpha/../Beta" reads back as
    // "top/Beta".
    ASSERT_TRUE(list.setPath(dir.path(QStringLiteral("top/alpha/../Beta"))).ok());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top/Beta")));
    ASSERT_TRUE(list.setPath(QStringLiteral("/")).ok());
    EXPECT_EQ(list.path(), QStringLiteral("/"));
    // Below the root the separator must not be doubled: a folder "etc" has the path "/etc", not
    // "//etc".
    EXPECT_EQ(list.entryPath(1), QStringLiteral("/") + list.entryName(1));
}

TEST_F(FolderListTest, AFolderThatCannotBeOpenedLeavesTheListAsItWas) {
    QSignalSpy changes(&list, &FolderList::Change);
    QSignalSpy failures(&list, &FolderList::OpenFailed);
    const int before = list.count();
    auto result = list.setPath(dir.path(QStringLiteral("missing")));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(platform::errorText(result.error()).contains(dir.path(QStringLiteral("missing"))));
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top")));
    EXPECT_EQ(list.count(), before);

    // The user opens a folder that vanished after it was listed: told, and nothing changes.
    const int beta = rowOf(list, QStringLiteral("Beta"));
    QDir(dir.path(QStringLiteral("top/Beta"))).removeRecursively();
    doubleClick(list, beta);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top")));
}

TEST_F(FolderListTest, RefreshReadsTheDiskAgainEvenWhenTheOpenFolderIsGone) {
    dir.createDir(QStringLiteral("top/gamma"));
    list.Refresh();
    EXPECT_GE(rowOf(list, QStringLiteral("gamma")), 0);

    ASSERT_TRUE(list.setPath(dir.path(QStringLiteral("top/alpha"))).ok());
    QDir(dir.path(QStringLiteral("top/alpha"))).removeRecursively();
    list.Refresh();
    // Unlike setPath, Refresh accepts that the open folder is gone: the path stays, the subfolders
    // disappear, and the open folder's own row becomes the last.
    EXPECT_EQ(list.path(), dir.path(QStringLiteral("top/alpha")));
    EXPECT_EQ(rowOf(list, QStringLiteral("deep")), -1);
    EXPECT_EQ(list.entryName(list.count() - 1), QStringLiteral("alpha"));
}
