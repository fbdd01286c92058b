// The real open and save dialog, driven in-process as a person would: what it lists and shows, what it
// returns, and that a refused choice keeps it open.

#include "open_file_record.h"
#include "support/temp_dir.h"

#include "platform/core/responder.h"
#include "platform/dialogs/message_box.h"
#include "platform/bridge/path_text.h"
#include "platform/forms/form_font.h"
#include "platform/sysdlg/chooser_places.h"
#include "platform/sysdlg/file_chooser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTreeView>
#include <QUrl>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QCompleter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/time.h>
#include <functional>
#include <unistd.h>

using namespace platform::sysdlg;
using testing_support::OpenFileRecord;

namespace {

// Answers the message boxes only, and lets the file dialog itself show.
class MessageBoxesAnswered final : public platform::Responder {
public:
    // Installing returns the responder that was there before, and the destructor puts it back, so
    // objects of this class must be destroyed in the reverse order of their creation.
    MessageBoxesAnswered() : m_previous(platform::installResponder(this)) {}
    ~MessageBoxesAnswered() override { platform::installResponder(m_previous); }
    bool respond(std::type_index kind, const void* request, void* answer) override {
        // The type must be compared before the casts below: request and answer arrive as void
        // pointers, and only a MessageBoxRequest makes those casts valid.
        if (kind != std::type_index(typeid(platform::MessageBoxRequest)))
            return false;
        told.push_back(static_cast<const platform::MessageBoxRequest*>(request)->prompt);
        *static_cast<platform::MsgBoxResult*>(answer) = platform::MsgBoxResult::Ok;
        return true;
    }
    // The prompts in the order the boxes were asked for; the tests check its size before they read
    // an entry.
    QStringList told;

private:
    // Not owned, only kept to be reinstalled.
    platform::Responder* m_previous;
};

// Runs `act` on the dialog once it is the active modal window; a dialog still open 10 s later is
// cancelled so that a fault fails the test instead of hanging it.
void whenShown(std::function<void(FileChooser&)> act) {
    // The dialog call blocks in its own event loop, so this must be called before it; the timer
    // then fires inside that loop. Tests pass lambdas that capture their locals by reference, so
    // the dialog call has to follow in the same scope.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<FileChooser*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, because `act` may process events itself and another tick
            // would start it a second time on the same dialog.
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(10);
    QTimer::singleShot(10000, [] {
        // The cast is to QDialog, not FileChooser, so another dialog that is modal at that moment
        // is rejected too. With no modal dialog nothing happens.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->reject();
        }
    });
}

// Reads the first column from the view's model rather than from the painted rows, so rows scrolled
// out of sight are included and the order is the one the current sorting gives.
QStringList listed(FileChooser& dialog) {
    auto* view = dialog.findChild<QAbstractItemView*>("fileListView");
    QStringList out;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

// Found by its default flag, not by its label, so the same helper fits dialogs whose button text
// differs. Callers click the result directly and so depend on the dialog having a default button.
QPushButton* acceptButton(FileChooser& dialog) {
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

// Goes through POSIX open() with the raw bytes: a QString decoded from UTF-8 cannot carry a byte
// such as 0xFF, so TempDir::createFile could not make this file.
void createBytesFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    // A fatal assertion returns from this helper only, so the calling test goes on even when the
    // file was not created.
    ASSERT_GE(fd, 0);
    ::close(fd);
}

} // namespace

// The byte 0xFF is not valid UTF-8, so the list can only show U+FFFD in its place. The test
// follows that one name from the list through the name box to the answer, where the original byte
// must be back.
TEST(FileChooser, ListsNamesThatAreNotUtf8AndReturnsTheirBytes) {
    testing_support::TempDir dir;
    dir.createFile("a.txt");
    dir.createFile("c.md");
    dir.createFile("sub/inner.txt");
    createBytesFile(dir.bytes() + "/\xFF.txt");
    // The explicit length 24 keeps the NULs inside the literal: 16 characters and a NUL, then 6
    // and a NUL. The pattern has a leading space, which must not stop it from matching a.txt.
    OpenFileRecord r(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, 261, "",
                     std::string("Text Files Only \0 *.txt\0", 24), dir.bytes());
    QStringList shown;
    QString title, nameBox;
    whenShown([&](FileChooser& dialog) {
        title = dialog.windowTitle();
        shown = listed(dialog);
        auto* view = dialog.findChild<QAbstractItemView*>("fileListView");
        const int row = int(shown.indexOf(QString::fromUtf16(u"\uFFFD.txt")));
        // Leaves only the lambda, not the test; the dialog would then stay open until the timer in
        // whenShown rejects it.
        ASSERT_GE(row, 0);
        view->setCurrentIndex(view->model()->index(row, 0));
        nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
        acceptButton(dialog)->click();
    });
    ASSERT_NE(GetOpenFileNameA(&r.record), 0);
    EXPECT_EQ(title, "Open");
    // The folder is listed first although it matches no pattern, c.md is filtered out, and
    // inner.txt is absent because subfolders are not walked.
    EXPECT_EQ(shown, (QStringList{"sub", "a.txt", QString::fromUtf16(u"\uFFFD.txt")}));
    EXPECT_EQ(nameBox, QString::fromUtf16(u"\uFFFD.txt"));
    // The name box held U+FFFD, so the byte 0xFF here proves that the answer was not made from the
    // displayed text. The two NULs are the pair that answer() includes.
    EXPECT_EQ(r.answer(), dir.bytes() + "/\xFF.txt" + std::string(2, '\0'));
}

TEST(FileChooser, ATooLongNameIsRefusedAndTheDialogStaysOpen) {
    testing_support::TempDir dir;
    // 64 characters, more than the 40 the record below allows even before the folder is added. The
    // file exists, so its length is the only reason to refuse it.
    const QString longName = QString(60, u'x') + ".txt";
    dir.createFile(longName);
    // Answers the message box at once, so click() returns below while the state of the file dialog
    // can still be looked at.
    MessageBoxesAnswered boxes;
    OpenFileRecord r(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, 40, "start.txt", "", dir.bytes(), "Vosterl");
    bool stayedOpen = false;
    whenShown([&](FileChooser& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(longName);
        acceptButton(dialog)->click();
        // Visible alone would not be enough: the dialog must also be the active modal window
        // again, with no message box left above it.
        stayedOpen = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        dialog.reject();
    });
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.told.size(), 1);
    EXPECT_TRUE(boxes.told[0].startsWith("The file name is too long."));
    // The refused name must not have reached the buffer, not even in part: the default name and
    // its NUL are still there. The length 10 makes the comparison include that NUL.
    EXPECT_EQ(r.fileBuffer().substr(0, 10), std::string("start.txt\0", 10));
    EXPECT_TRUE(r.guardIntact());
}

TEST(FileChooser, IsModalToItsOwnersWindowOrCentredWithoutOne) {
    QWidget window;
    // A child widget, so the first case shows that the dialog attaches to the window containing
    // the owner and not to the owner itself.
    auto* holder = new QWidget(&window);
    window.show();
    struct Case {
        HWND owner;
        QWidget* parent;
        Qt::WindowModality modality;
    };
    // A handle whose widget is already gone. It must be recognised without being dereferenced, and
    // then count as no owner.
    QWidget* gone = new QWidget;
    const HWND stale = reinterpret_cast<HWND>(gone);
    delete gone;
    const Case cases[] = {
        {reinterpret_cast<HWND>(holder), &window, Qt::WindowModal},
        {0, nullptr, Qt::ApplicationModal},
        {stale, nullptr, Qt::ApplicationModal},
    };
    for (const Case& c : cases) {
        OpenFileRecord r(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, 261);
        r.record.hwndOwner = c.owner;
        // Values the dialog cannot report in these cases: a null parent is an expected result, so
        // starting from null would hide that the lambda never ran.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        Qt::WindowModality modality = Qt::NonModal;
        QString title;
        whenShown([&](FileChooser& dialog) {
            parent = dialog.parentWidget();
            modality = dialog.windowModality();
            title = dialog.windowTitle();
            dialog.reject();
        });
        EXPECT_EQ(GetSaveFileNameA(&r.record), 0);
        EXPECT_EQ(parent, c.parent);
        EXPECT_EQ(modality, c.modality);
        EXPECT_EQ(title, "Save As");
    }
}

TEST(FileChooser, ListsWhatTheChosenFilterMatchesWithoutRegardToCase) {
    testing_support::TempDir dir;
    // nxtes.txt is there for the `?` wildcard: it matches both `*.txt` and `n?tes.*`, so it must
    // appear under each filter.
    for (const char* name : {"a.txt", "B.TXT", "notes.log", "c.md", "nxtes.txt"})
        dir.createFile(name);
    struct Case {
        DWORD filterIndex;
        QStringList listed;
    };
    // The index counts from 1. Filter 2 holds two patterns with a space after the semicolon:
    // `n?tes.*` takes notes.log and nxtes.txt, and `*.MD` takes c.md despite the different case.
    // B.TXT sorting between a.txt and c.md shows that the order ignores case as well.
    const Case cases[] = {
        {1, {"a.txt", "B.TXT", "nxtes.txt"}},
        {2, {"c.md", "notes.log", "nxtes.txt"}},
        {3, {"a.txt", "B.TXT", "c.md", "notes.log", "nxtes.txt"}},
    };
    for (const Case& c : cases) {
        // The length 37 covers all three pairs of label and pattern with their NULs; without it
        // the string would end after the first label.
        OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "",
                         std::string("Text\0*.txt\0Mixed\0n?tes.*; *.MD\0All\0*\0", 37), dir.bytes());
        // Replaces the index 1 that the OpenFileRecord constructor sets.
        r.record.nFilterIndex = c.filterIndex;
        QStringList shown;
        whenShown([&](FileChooser& dialog) {
            shown = listed(dialog);
            dialog.reject();
        });
        EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
        EXPECT_EQ(shown, c.listed) << c.filterIndex;
    }
}

TEST(FileChooser, SeveralFilesPickedInTheListComeBackInTheExplorerForm) {
    testing_support::TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        dir.createFile(name);
    // With several files the answer is the folder, then each name, separated by single NULs and
    // ended by a pair. answer() stops at the first pair, so the single NULs between the names do
    // not cut it short.
    OpenFileRecord r(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, 10000, "", "", dir.bytes());
    QString nameBox;
    whenShown([&](FileChooser& dialog) {
        auto* view = dialog.findChild<QAbstractItemView*>("fileListView");
        const QStringList shown = listed(dialog);
        // The Select flag adds each row to the selection; making the second row current instead
        // would drop the first. b.txt between them stays unselected, so a range would be noticed.
        for (const char* name : {"a.txt", "c.txt"})
            view->selectionModel()->select(view->model()->index(int(shown.indexOf(name)), 0),
                                           QItemSelectionModel::Select);
        nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
        acceptButton(dialog)->click();
    });
    ASSERT_NE(GetOpenFileNameA(&r.record), 0);
    EXPECT_EQ(nameBox, "\"a.txt\" \"c.txt\"");
    EXPECT_EQ(r.answer(), dir.bytes() + '\0' + "a.txt" + '\0' + "c.txt" + std::string(2, '\0'));

    // The same names typed in quotes.
    OpenFileRecord typed(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, 10000, "", "", dir.bytes());
    whenShown([&](FileChooser& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"b.txt\" \"a.txt\"");
        acceptButton(dialog)->click();
    });
    ASSERT_NE(GetOpenFileNameA(&typed.record), 0);
    // The names come back in the order they were typed, b before a, not in the order of the list.
    EXPECT_EQ(typed.answer(), dir.bytes() + '\0' + "b.txt" + '\0' + "a.txt" + std::string(2, '\0'));
}

TEST(FileChooser, AFolderThatCannotBeOpenedIsToldAndTheListStays) {
    testing_support::TempDir dir;
    dir.createFile("a.txt");
    MessageBoxesAnswered boxes;
    OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes());
    QString lookIn;
    QStringList shown;
    whenShown([&](FileChooser& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("lookInEdit");
        box->setText(QString::fromStdString(dir.bytes("no such folder")));
        // Return in this box must only try to enter the folder. The checks after it need the
        // dialog still open.
        QTest::keyClick(box, Qt::Key_Return);
        lookIn = box->text();
        shown = listed(dialog);
        dialog.reject();
    });
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    ASSERT_EQ(boxes.told.size(), 1);
    EXPECT_TRUE(boxes.told[0].contains("no such folder")) << boxes.told[0].toStdString();
    // After the refusal the box no longer holds the typed text but the folder whose files are
    // still listed.
    EXPECT_EQ(lookIn, QString::fromStdString(dir.bytes()));
    EXPECT_EQ(shown, QStringList{"a.txt"});
}

TEST(FileChooser, DotDotEntersTheParentAndNeitherTheFolderNorTheAnswerKeepsIt) {
    testing_support::TempDir dir;
    dir.createFile("b.txt");
    dir.createFile("sub/inner.txt");
    // A link inside: ".." after it is taken by the text, so its target's parent is never reached.
    ASSERT_EQ(::symlink("/usr/share", dir.bytes("sub/link").c_str()), 0);
    struct Case {
        const char* typedInLookIn; // nullptr: ".." typed into the name box
        const char* typedName;
    };
    // The three ways end at the same file. From sub, ".." leads to the parent, where b.txt lies.
    // "link/.." cancels out as text and stays in sub, so b.txt then needs "../"; following the
    // link first would have led to /usr.
    const Case cases[] = {{nullptr, "b.txt"}, {"..", "b.txt"}, {"link/..", "../b.txt"}};
    for (const Case& c : cases) {
        OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes("sub"));
        QString lookIn;
        whenShown([&](FileChooser& dialog) {
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            auto* box = dialog.findChild<QLineEdit*>("lookInEdit");
            if (c.typedInLookIn) {
                box->setText(c.typedInLookIn);
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                // Accepting a folder in the name box enters it instead of closing the dialog,
                // which is why the same box can be filled again below.
                name->setText("..");
                acceptButton(dialog)->click();
            }
            lookIn = box->text();
            name->setText(c.typedName);
            acceptButton(dialog)->click();
        });
        ASSERT_NE(GetOpenFileNameA(&r.record), 0) << (c.typedInLookIn ? c.typedInLookIn : "..");
        // Only the link case stays in sub; the other two have moved up to the temporary folder.
        const std::string expectedFolder = c.typedInLookIn && std::string(c.typedInLookIn) == "link/.."
                                               ? dir.bytes("sub")
                                               : dir.bytes();
        EXPECT_EQ(lookIn, QString::fromStdString(expectedFolder));
        // The answer is the same in every case and holds no "..", not even where "../b.txt" was
        // typed.
        EXPECT_EQ(r.answer(), dir.bytes("b.txt") + std::string(2, '\0'));
    }
}

TEST(FileChooser, TypedPathsAreCompletedAndReturnStillChooses) {
    testing_support::TempDir dir;
    dir.createFile("notes.txt");
    dir.createFile("nested/deep.txt");
    dir.createFile("other.md");
    OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes());
    QString completed, added;
    whenShown([&](FileChooser& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        // The completion is driven by real key presses, so the box gets the focus first; setText()
        // would not count as typing.
        name->setFocus();
        QTest::keyClicks(name, "nested/d");
        completed = name->text();
        // The completed part is selected, so the next key typed replaces it: after "nested/d" the
        // box holds nested/deep.txt with "eep.txt" selected.
        added = name->selectedText();
        name->clear();
        QTest::keyClicks(name, "notes.txt");
        // A single Return must accept the file even though the completion has been at work on the
        // same text.
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_NE(GetOpenFileNameA(&r.record), 0);
    EXPECT_EQ(completed, "nested/deep.txt");
    EXPECT_EQ(added, "eep.txt");
    EXPECT_EQ(r.answer(), dir.bytes("notes.txt") + std::string(2, '\0'));
}

TEST(FileChooser, HiddenFilesComeAndGoWithCtrlHAndTheContextMenu) {
    testing_support::TempDir dir;
    dir.createFile(".hidden.txt");
    dir.createFile("shown.txt");
    OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes());
    // Three readings of the list: as opened, after Ctrl+H, and after the menu action.
    std::vector<QStringList> seen;
    whenShown([&](FileChooser& dialog) {
        seen.push_back(listed(dialog));
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 5000));
        QTest::keyClick(dialog.findChild<QAbstractItemView*>("fileListView"), Qt::Key_H, Qt::ControlModifier);
        seen.push_back(listed(dialog));
        // The same setting is the context menu's one item.
        auto* action = dialog.findChild<QAction*>("showHiddenAction");
        // The action was not triggered yet, so its check mark shows that the key changed the same
        // state; triggering it now switches the hidden files off again.
        EXPECT_TRUE(action->isChecked());
        action->trigger();
        seen.push_back(listed(dialog));
        dialog.reject();
    });
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QStringList{"shown.txt"});
    EXPECT_EQ(seen[1], (QStringList{".hidden.txt", "shown.txt"}));
    EXPECT_EQ(seen[2], QStringList{"shown.txt"});
}

TEST(FileChooser, TheParentIsOneKeyAwayAndTheHomeFolderIsTilde) {
    testing_support::TempDir dir;
    dir.createFile("a/b/inner.txt");
    // test_main points HOME into its sandbox before Qt starts, so the folder made here is not in
    // the user's real home.
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/notes");
    struct Case {
        // Moves the dialog to another folder without closing it; the loop below reads the folder
        // afterwards and cancels.
        std::function<void(FileChooser&)> act;
        QString lookIn;
    };
    const Case cases[] = {
        {[](FileChooser& d) {
             // Backspace goes up only from the list; in a text box it has to delete, so the next
             // case uses Alt+Up there.
             auto* view = d.findChild<QAbstractItemView*>("fileListView");
             view->setFocus();
             QTest::keyClick(view, Qt::Key_Backspace);
         },
         QString::fromStdString(dir.bytes("a"))},
        {[](FileChooser& d) {
             auto* name = d.findChild<QLineEdit*>("fileNameEdit");
             name->setFocus();
             QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);
         },
         QString::fromStdString(dir.bytes("a"))},
        {[](FileChooser& d) {
             auto* box = d.findChild<QLineEdit*>("lookInEdit");
             box->setText("~/notes");
             QTest::keyClick(box, Qt::Key_Return);
         },
         home + "/notes"},
        {[](FileChooser& d) {
             // The tilde works in the name box too, where it is a folder to enter and not a file
             // to return.
             d.findChild<QLineEdit*>("fileNameEdit")->setText("~");
             acceptButton(d)->click();
         },
         home},
    };
    for (const Case& c : cases) {
        // Adds the position in the table to each failure message, since the cases have no names.
        SCOPED_TRACE(int(&c - cases));
        OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes("a/b"));
        QString lookIn;
        whenShown([&](FileChooser& dialog) {
            dialog.activateWindow();
            // A shortcut (Alt+Up) reaches only the active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 5000));
            c.act(dialog);
            lookIn = dialog.findChild<QLineEdit*>("lookInEdit")->text();
            dialog.reject();
        });
        EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
        EXPECT_EQ(lookIn, c.lookIn);
    }
}

TEST(FileChooser, TheColumnsSortAndFoldersStayFirst) {
    testing_support::TempDir dir;
    // The three sizes lie far apart and order the files differently from their names, so sorting
    // by the wrong column shows.
    dir.createFile("big.txt", QByteArray(5000, 'x'));
    dir.createFile("small.md", "x");
    dir.createFile("mid.txt", QByteArray(300, 'x'));
    dir.createDir("folder");
    // Access and modification time, in seconds since 1970. mid.txt gets the oldest, small.md a
    // later one, and big.txt keeps the time of its creation, which makes it the newest.
    const timeval oldest[2] = {{1000000000, 0}, {1000000000, 0}};
    const timeval older[2] = {{1500000000, 0}, {1500000000, 0}};
    ::utimes(dir.bytes("mid.txt").c_str(), oldest);
    ::utimes(dir.bytes("small.md").c_str(), older);
    OpenFileRecord r(OFN_FILEMUSTEXIST, 261, "", "", dir.bytes());
    std::map<std::pair<int, Qt::SortOrder>, QStringList> sorted;
    QStringList sizes, types;
    whenShown([&](FileChooser& dialog) {
        auto* view = dialog.findChild<QTreeView*>("fileListView");
        for (int column : {0, 1, 2, 3})
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                view->sortByColumn(column, order);
                sorted[{column, order}] = listed(dialog);
            }
        // Back to ascending names before the cells are read, so that the expected sizes and types
        // line up with folder, big.txt, mid.txt, small.md.
        view->sortByColumn(0, Qt::AscendingOrder);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            sizes << view->model()->index(row, 1).data().toString();
            types << view->model()->index(row, 2).data().toString();
        }
        dialog.reject();
    });
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    using L = QStringList;
    EXPECT_EQ((sorted[{0, Qt::AscendingOrder}]), (L{"folder", "big.txt", "mid.txt", "small.md"}));
    // Descending order reverses the files only; the folder stays on top in both directions.
    EXPECT_EQ((sorted[{0, Qt::DescendingOrder}]), (L{"folder", "small.md", "mid.txt", "big.txt"}));
    EXPECT_EQ((sorted[{1, Qt::AscendingOrder}]), (L{"folder", "small.md", "mid.txt", "big.txt"}));
    EXPECT_EQ((sorted[{1, Qt::DescendingOrder}]), (L{"folder", "big.txt", "mid.txt", "small.md"}));
    // "MD File" comes before "TXT File", and the two TXT files of equal type fall back to the
    // order of their names.
    EXPECT_EQ((sorted[{2, Qt::AscendingOrder}]), (L{"folder", "small.md", "big.txt", "mid.txt"}));
    EXPECT_EQ((sorted[{3, Qt::AscendingOrder}]), (L{"folder", "mid.txt", "small.md", "big.txt"}));
    EXPECT_EQ((sorted[{3, Qt::DescendingOrder}]), (L{"folder", "big.txt", "small.md", "mid.txt"}));
    // 5000 / 1024 is 4.88, shown with one decimal as 4.9 KB. One byte takes the singular, and a
    // folder has no size.
    EXPECT_EQ(sizes, (L{"", "4.9 KB", "300 bytes", "1 byte"}));
    EXPECT_EQ(types, (L{"Folder", "TXT File", "TXT File", "MD File"}));
}

// A folder larger than what the list orders before it is first shown, and than what one thread
// decodes while it is walked: every row is there, filtered, in its place for whoever reads it, scrolls
// to it, picks it or sorts the list.
TEST(FileChooser, ALargeFolderIsListedWhollyInOrderWhateverIsReadFirst) {
    testing_support::TempDir dir;
    QStringList files;
    // 37 and 3000 share no factor, so (i * 37) % 3000 gives each number exactly once but in
    // scattered order: 0, 37, 74 and so on. The files are thus not created in the order the list
    // must show.
    for (int i = 0; i < 3000; ++i) {
        const char* form = i % 3 == 0 ? "Name-%04d.txt" : i % 3 == 1 ? "name-%04d.TXT" : "nAme %04d.md";
        const QString name = QString::asprintf(form, (i * 37) % 3000);
        dir.createFile(name);
        if (!name.endsWith(".md"))
            files << name;
    }
    for (const char* name : {"zeta", "Alpha", "beta"})
        dir.createDir(name);
    // The order expected of the list: case is ignored first, and only names that are then equal
    // are compared exactly. Name-0000.txt, name-0001.TXT and Name-0003.txt follow one another;
    // 0002 is an .md file and left out.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    // 3 folders and 2000 files: one third of the 3000 names end in .md and the filter drops them.
    const QStringList expected = QStringList{"Alpha", "beta", "zeta"} + files;

    OpenFileRecord r(OFN_FILEMUSTEXIST, 1000, "", std::string("Text\0*.txt\0", 11), dir.bytes());
    QStringList shown, resorted;
    QString lastRow;
    whenShown([&](FileChooser& dialog) {
        auto* view = dialog.findChild<QTreeView*>("fileListView");
        // Jumps to the end and reads the last row before any other, so a list that orders its rows
        // from the top on demand has to have this one right as well.
        view->scrollToBottom();
        lastRow = view->model()->index(view->model()->rowCount() - 1, 0).data().toString();
        shown = listed(dialog);
        view->sortByColumn(ChooserModel::SizeColumn, Qt::AscendingOrder); // all empty: name order kept
        view->sortByColumn(ChooserModel::NameColumn, Qt::AscendingOrder);
        resorted = listed(dialog);
        // Picks a row far outside the first screen; the answer must name the file shown there
        // after the two sorts.
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
        acceptButton(dialog)->click();
    });
    ASSERT_NE(GetOpenFileNameA(&r.record), 0);
    // The last file is name-2998.TXT, because number 2999 belongs to an .md name.
    EXPECT_EQ(lastRow, expected.back());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(resorted, expected);
    EXPECT_EQ(r.answer(), dir.bytes(expected.back()) + std::string(2, '\0'));
}

TEST(FileChooser, OffersHomeTheUserFoldersTheVolumesAndTheGtkBookmarks) {
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/Documents");
    QDir().mkpath(home + "/projects/caf\u00E9");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QDir().mkpath(config + "/gtk-3.0");
    QFile bookmarks(config + "/gtk-3.0/bookmarks");
    ASSERT_TRUE(bookmarks.open(QIODevice::WriteOnly));
    // Three kinds of line: a folder with a label, a folder without one, which is then called by
    // its last component "projects", and a remote address, which must not be offered. toEncoded()
    // writes the accented letter percent-encoded, so the dialog has to decode it.
    bookmarks.write(QUrl::fromLocalFile(home + "/projects/caf\u00E9").toEncoded() + " Work\n" +
                    QUrl::fromLocalFile(home + "/projects").toEncoded() + "\nsftp://host/srv Remote\n");
    // Closing flushes the text to disk; the dialog opened below reads the file by itself.
    bookmarks.close();
    OpenFileRecord r(OFN_FILEMUSTEXIST, 261);
    QStringList labels;
    QString entered;
    QFont font;
    whenShown([&](FileChooser& dialog) {
        font = dialog.findChild<QAbstractItemView*>("fileListView")->font();
        auto* places = dialog.findChild<QListWidget*>("placesList");
        for (int row = 0; row < places->count(); ++row)
            labels << places->item(row)->text();
        const auto work = places->findItems("Work", Qt::MatchExactly);
        // Item views take mouse events on their viewport, and visualItemRect() uses the same
        // coordinates. If the entry is missing the click is skipped, and the check for "Work"
        // below reports it.
        if (!work.isEmpty())
            QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(work[0]).center());
        entered = dialog.findChild<QLineEdit*>("lookInEdit")->text();
        dialog.reject();
    });
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    // Fatal, because labels[0] is read next.
    ASSERT_GE(labels.size(), 4);
    EXPECT_EQ(labels[0], "Home");
    EXPECT_TRUE(labels.contains("Documents"));
    EXPECT_TRUE(labels.contains("File System"));
    EXPECT_TRUE(labels.contains("Work"));
    EXPECT_TRUE(labels.contains("projects"));
    EXPECT_FALSE(labels.contains("Remote"));
    EXPECT_EQ(entered, home + "/projects/caf\u00E9");
    EXPECT_EQ(font, platform::formFont()); // the program's own
}

TEST(FileChooser, BookmarkLinesAreReadAsBytes) {
    // Five lines, of which three give a place. `%E9` stands for a single byte that is not valid
    // UTF-8, `%zz` is no hexadecimal escape, smb is not a local file, and the last line ends in a
    // carriage return.
    const std::string text = "file:///srv/caf%E9 Caf\xC3\xA9\n"
                             "file:///home/u/a%20b\n"
                             "file:///x/%zz broken\n"
                             "smb://host/share Share\n"
                             "file:///\r\n";
    const std::vector<Place> read = gtkBookmarks(text);
    ASSERT_EQ(read.size(), 3u);
    // Compared as bytes: the escape must come back as the one byte 0xE9, neither replaced nor
    // re-encoded as UTF-8.
    EXPECT_EQ(platform::pathToBytes(read[0].path), "/srv/caf\xE9");
    EXPECT_EQ(read[0].label, QString::fromUtf8("Caf\xC3\xA9"));
    // Without a label the decoded last component serves as one, so `a%20b` gives "a b".
    EXPECT_EQ(read[1], (Place{"a b", "/home/u/a b"}));
    // The root has no last component, so its path is the label; the carriage return belongs to
    // neither.
    EXPECT_EQ(read[2], (Place{"/", "/"}));
}
