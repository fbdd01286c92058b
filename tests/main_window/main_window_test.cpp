/*
 * Drives the real main window with synthetic clicks and keys over folders in a temporary
 * directory, and checks what it enables, says and does to the disk. A scripted responder stands in
 * for the user at message boxes and popup menus and records what was asked, so the menu answer has
 * to be set before a button is pressed. The fixture loads the window before a test and unloads it
 * afterwards, and some tests repeat that cycle midway to start from fresh folders or a fresh drive
 * list. Most operation tests follow one path: choose the two panes, run a menu item, then compare
 * the message, the enabled controls and the files.
 */
#include "app/editor/editor_window.h"
#include "app/main_window/main_window.h"
#include "platform/bridge/twips.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/control_placement.h"
#include "platform/forms/control_placement.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/folder_list.h"
#include "platform/forms/form_instance.h"
#include "platform/forms/popup_menu.h"
#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace platform;
using testing_support::ScriptedResponder;
using testing_support::contentOf;
using testing_support::TempDir;
using vostrel::Form1;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Unloading the main window ends the program, which tells every event loop to stop. Between tests a
// short run of the application's own loop clears that again, so the next test's loops run normally.
void clearEndOfProgram() {
    // The timer has to be armed before exec, which blocks. It fires once the loop runs and ends
    // it; without it the loop would wait for an exit that nothing sends.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Holds one loaded main window, its test folders and the scripted answers. The helpers act through
// the window's named child controls, as a user would, rather than through its members.
class MainWindowTest : public ::testing::Test {
protected:
    // Also called in the middle of tests, after TearDown, to get a new window. The folders are
    // made before the window is shown, and the handlers are set after it, so they answer what a
    // test does and not what loading does.
    void SetUp() override {
        dir.createFile(QStringLiteral("from/a.txt"), "alpha");
        dir.createFile(QStringLiteral("from/sub/b.txt"), "beta");
        dir.createFile(QStringLiteral("to/existing.txt"), "old");
        form = &FormInstance<Form1>::show();
        // The hook runs while the window is still waiting for its answer, which lets a test look
        // at the state halfway through an operation.
        responder.on<MessageBoxRequest>([this](const MessageBoxRequest& request) {
            if (atMessage)
                atMessage(request);
            return MsgBoxResult::Ok;
        });
        // The answer is read when the menu is asked for, so changing menuAnswer between two
        // presses is enough; the handler need not be set again.
        responder.on<PopupMenuRequest>([this](const PopupMenuRequest&) { return menuAnswer; });
    }

    // The editor goes first because unloading the main window ends the program, and the stop that
    // this leaves behind is cleared last. The form pointer is not reset here, so it must not be
    // used again until SetUp assigns it.
    void TearDown() override {
        FormInstance<vostrel::Form2>::unload();
        FormInstance<Form1>::unload();
        clearEndOfProgram();
    }

    // Looks a control up by object name and type. The failure is a non-fatal one because the fatal
    // kind cannot be used in a function that returns a value; the name is reported and null is
    // returned.
    template <class Control> Control* child(const char* name) {
        auto* control = form->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The temporary byte array lives until the whole expression ends, which is long enough for the
    // lookup to read the name.
    QPushButton* command(int n) { return child<QPushButton>(QStringLiteral("Command%1").arg(n).toLatin1()); }
    FolderList* dir1() { return child<FolderList>("Dir1"); }
    FolderList* dir2() { return child<FolderList>("Dir2"); }
    FileList* file1() { return child<FileList>("File1"); }
    FileList* file2() { return child<FileList>("File2"); }

    // A user's click on the entry listed under `name`.
    void clickEntry(NameListView* list, const QString& name) {
        // Takes the first row with that name. An unknown name records a failure but does not stop
        // the test.
        for (int row = 0; row < list->count(); ++row) {
            if (list->entryName(row) == name) {
                // Item views receive the mouse on their viewport, and visualRect gives viewport
                // coordinates, so the click goes there and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(row, 0)).center());
                return;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
    }

    // The ordinary path through the window: open the source folder in Dir1, click a file in File1 (when
    // one is named), open the destination in Dir2 and click a file in File2 (when one is named).
    void choose(const QString& fromFolder, const QString& fromFile, const QString& toFolder,
                const QString& toFile = {}) {
        // The order follows the chain in which controls become usable: Dir1 enables File1, File1
        // enables Dir2, and Dir2 enables File2. A disabled widget ignores clicks, so swapping the
        // steps would lose some. The fatal checks leave just this helper, not the calling test.
        ASSERT_TRUE(dir1()->setPath(fromFolder).ok());
        clickEntry(dir1(), QFileInfo(fromFolder).fileName()); // starting over, after an operation
        if (!fromFile.isEmpty())
            clickEntry(file1(), fromFile);
        ASSERT_TRUE(dir2()->setPath(toFolder).ok());
        // Setting the path opens the folder but is no click. An open folder is listed under its
        // own name too, so "/x/to" is clicked as "to".
        clickEntry(dir2(), QFileInfo(toFolder).fileName());
        if (!toFile.isEmpty())
            clickEntry(file2(), toFile);
    }

    // Presses the button and chooses `item` in the menu it pops up.
    void run(int button, const QString& item) {
        // The click is delivered at once and the menu is asked for inside it, so the answer comes
        // first. When this returns, the operation and its message are over. An empty item stands
        // for a dismissed menu.
        menuAnswer = item;
        QTest::mouseClick(command(button), Qt::LeftButton);
    }

    std::vector<MessageBoxRequest> messages() const { return responder.asked<MessageBoxRequest>(); }

    // A snapshot by control name, so that two moments, or a moment and a literal table, can be
    // compared with one ==.
    std::map<QString, bool> enabledStates() {
        std::map<QString, bool> states;
        for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Drive1", "Dir1",
                                 "File1", "Drive2", "Dir2", "File2"})
            states[QString::fromLatin1(name)] = child<QWidget>(name)->isEnabled();
        return states;
    }

    TempDir dir;
    ScriptedResponder responder;
    // Set by SetUp and not owned here; FormInstance loads and unloads the window.
    Form1* form = nullptr;
    QString menuAnswer;
    // Optional. A test whose hook refers to its own local variables must clear it before they go
    // out of scope.
    std::function<void(const MessageBoxRequest&)> atMessage;
};

// Builds the same kind of map as enabledStates. A control left out of the list makes the two
// unequal, so an expected table has to name all eleven.
std::map<QString, bool> states(std::initializer_list<std::pair<const char*, bool>> list) {
    std::map<QString, bool> out;
    for (const auto& [name, on] : list)
        out[QString::fromLatin1(name)] = on;
    return out;
}

} // namespace

TEST_F(MainWindowTest, IsLaidOutNamedAndCaptionedAsDesigned) {
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    // The window types share bits, so testing for the Tool bits alone could not tell them apart
    // properly. Masking out the type and comparing it whole does.
    EXPECT_EQ(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(form->size(), QSize(twipsToPixels(7500), twipsToPixels(6500)));

    // Places are given in twips and converted when compared. The rectangle is just a carrier for
    // the four numbers. A caption such as "&Copy " is read aloud as "Copy", so its trailing space
    // goes along with the marker.
    struct Row {
        const char* name;
        const char* caption;
        QRect twips;
        const char* accessibleName; // the caption as read aloud, without its access-key marker
    } rows[] = {
        {"Label1", "From:", {240, 120, 615, 255}, "From:"},
        {"Drive1", "", {240, 480, 2415, 315}, "From: drive"},
        {"Dir1", "", {240, 960, 2415, 2565}, "From: folders"},
        {"File1", "", {240, 3720, 2535, 1650}, "From: files"},
        {"Command1", "&Copy ", {2880, 1080, 1455, 375}, "Copy"},
        {"Command2", "&Delete ", {2880, 1920, 1455, 375}, "Delete"},
        {"Command3", "&Move File/Folder", {2880, 2760, 1455, 375}, "Move File/Folder"},
        {"Command4", "&Create", {2880, 3600, 1455, 375}, "Create"},
        {"Command5", "&Open File", {2880, 4440, 1455, 375}, "Open File"},
        {"Label2", "To:", {4560, 120, 495, 255}, "To:"},
        {"Drive2", "", {4560, 480, 2415, 315}, "To: drive"},
        {"Dir2", "", {4560, 960, 2415, 2565}, "To: folders"},
        {"File2", "", {4560, 3720, 2535, 1650}, "To: files"},
    };
    for (const Row& row : rows) {
        auto* control = child<QWidget>(row.name);
        const QString caption = QString::fromLatin1(row.caption);
        EXPECT_EQ(control->geometry(),
                  twipsRect(row.twips.x(), row.twips.y(), row.twips.width(), row.twips.height()))
            << row.name;
        EXPECT_EQ(control->accessibleName(), QString::fromLatin1(row.accessibleName)) << row.name;
        // The casts pick out the buttons and labels. Drive, folder and file lists have no text to
        // compare, and their rows leave the caption empty.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), caption);
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), caption);
        }
    }

    // Tab order, by tab index.
    QStringList order;
    // The focus chain is a ring that also holds labels and the inner parts of compound controls.
    // Those without a focus policy, or whose parent is not the form, are skipped. The thirteen
    // controls less the two labels make the eleven taken here; with fewer, the walk would go round
    // and repeat names.
    QWidget* w = child<QWidget>("Drive1");
    for (int i = 0; i < 11; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || w->parentWidget() != form)
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(
        order.join(QLatin1Char(' ')),
        QStringLiteral("Drive1 Dir1 File1 Command1 Command2 Command3 File2 Dir2 Drive2 Command4 Command5"));

    // The three hidden menus and their items.
    struct MenuRow {
        const char* name;
        const char* caption;
        const char* items;
    } menus[] = {{"ds", "brek", "file:File folder:Folder"},
                 {"mirl", "mirl", "brek:File fg:Folder"},
                 {"dfs", "tyu", "sdf:File frt:Folder"}};
    for (const MenuRow& row : menus) {
        auto* menu = child<QMenu>(row.name);
        EXPECT_EQ(menu->title(), QString::fromLatin1(row.caption));
        EXPECT_FALSE(menu->isVisible());
        // The part before the colon is the item's object name, which is what the other tests give
        // as the menu answer: "file" for a file copy, "brek" for a file delete, "sdf" for a file
        // move.
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->objectName() + QLatin1Char(':') + action->text();
        EXPECT_EQ(items.join(QLatin1Char(' ')), QString::fromLatin1(row.items));
    }
}

TEST_F(MainWindowTest, StartsInTheCurrentFolderWithOnlyTheFromPaneAndTwoButtonsUsable) {
    EXPECT_EQ(enabledStates(), states({{"Command1", false},
                                       {"Command2", false},
                                       {"Command3", false},
                                       {"Command4", true},
                                       {"Command5", true},
                                       {"Drive1", true},
                                       {"Dir1", true},
                                       {"File1", false},
                                       {"Drive2", false},
                                       {"Dir2", false},
                                       {"File2", false}}));
    // The expected paths are worked out from the folder the test process happens to run in, so the
    // test does not depend on where it is started.
    const QString cwd = normalFolderPath(processCurrentFolder());
    EXPECT_EQ(dir1()->path(), cwd);
    EXPECT_EQ(file1()->path(), cwd);
    EXPECT_EQ(dir2()->path(), cwd);
    EXPECT_EQ(child<DriveList>("Drive1")->drive(), volumeOf(cwd, workVolumes()));
}

TEST_F(MainWindowTest, EnablesTheListsAndButtonsOneAfterTheOther) {
    // A click in Dir1 enables File1 and Delete without moving File1.
    ASSERT_TRUE(dir1()->setPath(dir.path()).ok());
    // Switched off by hand because a change of Dir1's path enables File1 too; otherwise the click
    // below would prove nothing.
    file1()->setEnabled(false);
    clickEntry(dir1(), QStringLiteral("from"));
    EXPECT_TRUE(file1()->isEnabled());
    EXPECT_TRUE(command(2)->isEnabled());
    // A single click highlights "from" but does not open it, so File1 still lists the parent.
    EXPECT_EQ(file1()->path(), dir.path());

    // Opening a folder moves File1 there.
    ASSERT_TRUE(dir1()->setPath(dir.path(QStringLiteral("from"))).ok());
    EXPECT_EQ(file1()->path(), dir.path(QStringLiteral("from")));

    clickEntry(file1(), QStringLiteral("a.txt"));
    EXPECT_TRUE(dir2()->isEnabled());
    EXPECT_TRUE(child<QWidget>("Drive2")->isEnabled());
    // A source alone is not enough: Copy waits for a click in the To pane.
    EXPECT_FALSE(command(1)->isEnabled());

    // Any entry would do. The last one is taken because the current folder's contents are not
    // known to the test.
    clickEntry(dir2(), dir2()->entryName(dir2()->count() - 1)); // a click, no open
    EXPECT_TRUE(command(1)->isEnabled());
    EXPECT_TRUE(command(3)->isEnabled());
    EXPECT_TRUE(file2()->isEnabled());
    EXPECT_EQ(file2()->path(), dir2()->path());

    // Opening a folder in Dir2 lists it in File2.
    ASSERT_TRUE(dir2()->setPath(dir.path(QStringLiteral("to"))).ok());
    EXPECT_EQ(file2()->path(), dir.path(QStringLiteral("to")));
    // Choosing folders and files must not bring up a box or a menu.
    EXPECT_EQ(responder.count(), 0u);
}

TEST_F(MainWindowTest, EscapeOnDeleteMoveOrCreateEnablesCopyAndLocksTheFromPane) {
    // Copy and Open File are the two buttons where Escape does nothing. Copy starts disabled and
    // has to be enabled before it can receive the key.
    for (int button : {1, 5}) {
        command(button)->setEnabled(true);
        QTest::keyClick(command(button), Qt::Key_Escape);
    }
    EXPECT_TRUE(dir1()->isEnabled());

    for (int button : {2, 3, 4}) {
        // The state is put back for each button, so that the effect seen is that button's own and
        // not left over from the one before.
        form->findChild<QWidget*>(QStringLiteral("Command1"))->setEnabled(false);
        dir1()->setEnabled(true);
        file1()->setEnabled(true);
        command(button)->setEnabled(true);
        // Another key is tried first, to show that Escape and not just any key press locks the
        // pane.
        QTest::keyClick(command(button), Qt::Key_A);
        EXPECT_TRUE(dir1()->isEnabled()) << button;
        QTest::keyClick(command(button), Qt::Key_Escape);
        EXPECT_TRUE(command(1)->isEnabled()) << button;
        EXPECT_FALSE(dir1()->isEnabled()) << button;
        EXPECT_FALSE(file1()->isEnabled()) << button;
    }

    // Dir1 stays disabled, but a change of its path still enables File1 and Delete.
    ASSERT_TRUE(dir1()->setPath(dir.path(QStringLiteral("from"))).ok());
    EXPECT_FALSE(dir1()->isEnabled());
    EXPECT_TRUE(file1()->isEnabled());
}

TEST_F(MainWindowTest, MovingThePointerSetsTheTooltips) {
    struct Row {
        const char* name;
        const char* tip;
    } rows[] = {{"Command1", "Copy A File Or Folder"}, {"Command2", "Delete A File Or Folder"},
                {"Command3", "Move A File Or Folder"}, {"Command4", "Create Text Files And Save Them"},
                {"Command5", "Open A text File"},      {"Dir1", "Select A Dir Path"},
                {"Dir2", "Select A Dir Path"}};
    for (const Row& row : rows) {
        auto* control = child<QWidget>(row.name);
        // The tip is empty until the pointer moves, so it is set by the move and not when the
        // window loads.
        EXPECT_TRUE(control->toolTip().isEmpty()) << row.name;
        QWidget* target = control;
        // For a list the move goes to the viewport, where a real pointer would arrive, but the tip
        // is expected on the list itself.
        if (auto* list = qobject_cast<QAbstractScrollArea*>(control))
            target = list->viewport();
        // The event is built and sent directly, so the test needs neither a real pointer nor mouse
        // tracking.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(row.tip));
    }
}

TEST_F(MainWindowTest, EachOperationMakesItsCallThenDisablesTellsAndRefreshes) {
    const QString from = dir.path(QStringLiteral("from"));
    const QString to = dir.path(QStringLiteral("to"));
    // The first fields say what to choose and press, the next what must be told, and check looks
    // at the disk and the panes afterwards.
    struct Row {
        const char* label;
        int button;
        const char* item;
        QString fromFile, toFile;
        QString text;
        int style;
        std::function<void()> check;
    };
    // Where the two deletes put what they remove: the home trash of the test's own data folder.
    const auto trashed = [](const QString& name) {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
    };
    // The folder rows name a.txt as well, although it is not what they act on: a click in File1 is
    // what makes Dir2 usable. An empty toFile gives a destination ending in "/", and the file
    // keeps its name there; with existing.txt highlighted, that file is overwritten.
    const std::vector<Row> rows = {
        {"copy a file",
         1,
         "file",
         "a.txt",
         {},
         "The File " + from + "/a.txt  Has Been successfully Copyed To  " + to + "/",
         64,
         [&] { EXPECT_EQ(contentOf(to + "/a.txt"), "alpha"); }},
        {"copy a file over the highlighted one", 1, "file", "a.txt", "existing.txt",
         "The File " + from + "/a.txt  Has Been successfully Copyed To  " + to + "/existing.txt", 64,
         [&] { EXPECT_EQ(contentOf(to + "/existing.txt"), "alpha"); }},
        {"move a file",
         3,
         "sdf",
         "a.txt",
         {},
         "The File " + from + "/a.txt  Has Been successfully Moved To  " + to + "/",
         64,
         [&] {
             EXPECT_FALSE(QFile::exists(from + "/a.txt"));
             EXPECT_EQ(contentOf(to + "/a.txt"), "alpha");
         }},
        {"delete a file",
         2,
         "brek",
         "a.txt",
         {},
         "The File  " + from + "/a.txtHas Been successfully Deleted",
         64,
         [&] {
             EXPECT_FALSE(QFile::exists(from + "/a.txt"));
             EXPECT_EQ(contentOf(trashed("a.txt")), "alpha"); // and can be put back
         }},
        {"copy a folder",
         1,
         "folder",
         "a.txt",
         {},
         "The Folder  " + from + "Has Been successfully Copyed To " + to,
         0,
         [&] { // the To pane's open folder receives the folder under its own name
             EXPECT_EQ(contentOf(to + "/from/a.txt"), "alpha");
             EXPECT_EQ(contentOf(to + "/from/sub/b.txt"), "beta");
             // A copy leaves the source in place, unlike the move in the next row.
             EXPECT_EQ(contentOf(from + "/a.txt"), "alpha");
         }},
        {"move a folder",
         3,
         "frt",
         "a.txt",
         {},
         "The Folder " + from + "  Has Been successfully Moved To  " + to,
         64,
         [&] {
             EXPECT_EQ(contentOf(to + "/from/sub/b.txt"), "beta");
             EXPECT_FALSE(QFile::exists(from));
             // The From pane's open folder went with the move: it shows the folder that held it.
             EXPECT_EQ(dir1()->path(), dir.path());
             EXPECT_EQ(file1()->path(), dir.path());
         }},
        {"delete a folder",
         2,
         "fg",
         "a.txt",
         {},
         "The Folder " + from + "  Has Been successfully Deleted",
         64,
         [&] {
             EXPECT_FALSE(QFile::exists(from));
             EXPECT_EQ(contentOf(trashed("from/sub/b.txt")), "beta");
             EXPECT_EQ(dir1()->path(), dir.path());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Earlier rows have moved or deleted the source, so each one gets new folders and a new
        // window. The window is unloaded before its folders are removed, and SetUp then makes them
        // again.
        TearDown();
        QDir(dir.path()).removeRecursively();
        SetUp();
        // Forgets what was asked in earlier rows, which keeps the count of one message below
        // valid. The handlers go on answering.
        responder.clear();
        choose(from, row.fromFile, to, row.toFile);

        std::map<QString, bool> atMessageTime;
        // Stays at -1 if no message appears, which no real count can equal.
        int file2CountAtMessage = -1;
        atMessage = [&](const MessageBoxRequest&) {
            atMessageTime = enabledStates();
            file2CountAtMessage = file2()->count();
        };
        // Taken after the panes are chosen. After a plain file copy the To folder holds two files,
        // yet File2 must still show one while the message is open.
        const int file2Before = file2()->count();
        run(row.button, QString::fromLatin1(row.item));

        const auto told = messages();
        // Fatal, because the lines below read the first message.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].prompt, row.text);
        EXPECT_EQ(told[0].style, row.style);
        EXPECT_EQ(told[0].title, QStringLiteral("Vostrel"));
        EXPECT_EQ(told[0].parent, form);
        row.check();

        // Disabled before the message, refreshed after it.
        EXPECT_EQ(atMessageTime, states({{"Command1", false},
                                         {"Command2", false},
                                         {"Command3", false},
                                         {"Command4", true},
                                         {"Command5", true},
                                         {"Drive1", true},
                                         {"Dir1", true},
                                         {"File1", false},
                                         {"Drive2", true},
                                         {"Dir2", false},
                                         {"File2", false}}));
        // The list still has its old length although the disk has already changed.
        EXPECT_EQ(file2CountAtMessage, file2Before);
        std::vector<QString> listed;
        for (int r = 0; r < file2()->count(); ++r)
            listed.push_back(file2()->entryName(r));
        // By now the list has been read again, so its length is compared with the disk and not
        // with a fixed number.
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(QDir(to).entryList(QDir::Files).size()));
        // The hook refers to variables of this pass of the loop and must not outlive them.
        atMessage = nullptr;
    }
}

TEST_F(MainWindowTest, DisablesInTheOrderOfItsOperation) {
    // Qt sends EnabledChange while setEnabled is running, so the names are collected in the order
    // of the calls. Returning false lets the event go on to its widget.
    struct Recorder : QObject {
        QStringList order;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
                order << watched->objectName();
            return false;
        }
    };
    const QString from = dir.path(QStringLiteral("from"));
    const QString to = dir.path(QStringLiteral("to"));
    // The two operations differ at the end: the file copy disables Dir2 before File1, the file
    // delete File1 before Dir2. The copy runs first because it leaves a.txt for the delete.
    for (const auto& [item, expected] : {std::pair{"file", "Command1 Command2 Command3 File2 Dir2 File1"},
                                         std::pair{"brek", "Command1 Command2 Command3 File2 File1 Dir2"}}) {
        choose(from, QStringLiteral("a.txt"), to);
        Recorder recorder;
        // Installed after the panes are chosen, so that the recording starts with the operation
        // itself. The filters go when the recorder is destroyed at the end of the pass.
        for (const char* name : {"Command1", "Command2", "Command3", "File1", "Dir2", "File2"})
            child<QWidget>(name)->installEventFilter(&recorder);
        run(QString::fromLatin1(item) == QStringLiteral("file") ? 1 : 2, QString::fromLatin1(item));
        EXPECT_EQ(recorder.order.join(QLatin1Char(' ')).toStdString(), expected);
    }
}

TEST_F(MainWindowTest, AFailedCallIsToldOnceAndLeavesTheWindowAsItWas) {
    const QString from = dir.path(QStringLiteral("from"));
    const QString to = dir.path(QStringLiteral("to"));
    // A file of the same name at the destination makes the move fail.
    dir.createFile(QStringLiteral("to/a.txt"), "keep");
    choose(from, QStringLiteral("a.txt"), to);
    const auto before = enabledStates();

    run(3, QStringLiteral("sdf")); // moving onto an existing file
    const auto told = messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].style, 16);
    EXPECT_TRUE(told[0].prompt.startsWith(QStringLiteral("Moving the file failed.")));
    EXPECT_TRUE(told[0].prompt.contains(from + QStringLiteral("/a.txt")));
    EXPECT_TRUE(told[0].prompt.contains(QStringLiteral("To: ") + to + QStringLiteral("/")));
    EXPECT_EQ(told[0].parent, form);
    // A failure skips the disabling that follows a success, and the highlight stays, so the user
    // can try again without choosing anew.
    EXPECT_EQ(enabledStates(), before);
    EXPECT_EQ(file1()->fileName(), QStringLiteral("a.txt"));
    // Neither side has changed: the move did not overwrite its target or lose its source.
    EXPECT_EQ(contentOf(to + QStringLiteral("/a.txt")), "keep");
    EXPECT_EQ(contentOf(from + QStringLiteral("/a.txt")), "alpha");

    // Moving a folder into the To pane's open folder, which holds a folder of its name with contents.
    dir.createFile(QStringLiteral("to/from/theirs.txt"), "theirs");
    responder.clear();
    // Pressed without choosing again, which works because the failed move left the buttons
    // enabled.
    run(3, QStringLiteral("frt"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].style, 16);
    EXPECT_TRUE(messages()[0].prompt.contains(QStringLiteral("is a folder that is not empty")))
        << messages()[0].prompt.toStdString();
    EXPECT_TRUE(QFile::exists(from + QStringLiteral("/sub/b.txt")));
    EXPECT_EQ(contentOf(to + QStringLiteral("/from/theirs.txt")), "theirs");

    // Nothing highlighted in File1: deleting a file is given the folder followed by "/".
    responder.clear();
    // Going up to the parent and back lists the folder afresh with no file highlighted, so the
    // source becomes the folder, "/" and an empty name.
    ASSERT_TRUE(dir1()->setPath(dir.path()).ok());
    ASSERT_TRUE(dir1()->setPath(from).ok());
    run(2, QStringLiteral("brek"));
    ASSERT_EQ(messages().size(), 1u);
    // The line break right after the slash shows that no file name follows it.
    EXPECT_TRUE(messages()[0].prompt.contains(from + QStringLiteral("/\n")))
        << messages()[0].prompt.toStdString();
    EXPECT_TRUE(QFile::exists(from + QStringLiteral("/a.txt")));
}

TEST_F(MainWindowTest, PanesWhoseFolderWentAwayShowAnExistingFolderAndTheWindowStaysUsable) {
    const QString from = dir.path(QStringLiteral("from"));
    const QString inside = dir.path(QStringLiteral("from/sub"));
    // Deleting the From pane's open folder takes the To pane's, which lies inside it, too.
    choose(from, QStringLiteral("a.txt"), inside);
    run(2, QStringLiteral("fg"));
    ASSERT_EQ(messages().size(), 1u);
    // Fatal, since the pane checks mean nothing while the folder is still there.
    ASSERT_FALSE(QFile::exists(from));
    for (FolderList* pane : {dir1(), dir2()}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_EQ(pane->path(), dir.path());
        // "to" is still inside the temporary folder, so the last entry must lie below it and not
        // come from the deleted one.
        EXPECT_TRUE(pane->entryPath(pane->count() - 1).startsWith(dir.path())) << "it lists what is there";
    }
    EXPECT_EQ(file2()->path(), dir.path());
    EXPECT_FALSE(file1()->isEnabled()) << "the operation's disabling stands";

    // Starting over from what the panes show works as ever.
    responder.clear();
    // The roles are swapped: what was the To folder is now the source, and the temporary folder
    // itself the destination. The click in Dir1 brings the disabled controls back.
    choose(dir.path(QStringLiteral("to")), QStringLiteral("existing.txt"), dir.path());
    run(1, QStringLiteral("file"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].style, 64) << messages()[0].prompt.toStdString();
    EXPECT_EQ(contentOf(dir.path(QStringLiteral("existing.txt"))), "old");
}

TEST(NearestExistingFolder, WalksUpToAFolderThatIsThere) {
    TempDir dir;
    dir.createFile(QStringLiteral("kept/a-file"));
    // An existing folder comes back unchanged. "kept/gone/deeper" takes two steps up to "kept". In
    // "kept/a-file/x" the parent exists but is a file, so the walk goes on. The root ends it when
    // nothing else is there.
    const std::pair<QString, QString> rows[] = {
        {dir.path(QStringLiteral("kept")), dir.path(QStringLiteral("kept"))},
        {dir.path(QStringLiteral("kept/gone/deeper")), dir.path(QStringLiteral("kept"))},
        {dir.path(QStringLiteral("kept/a-file/x")), dir.path(QStringLiteral("kept"))}, // a file is no folder
        {QStringLiteral("/no-such-folder-here/x"), QStringLiteral("/")},
    };
    for (const auto& [folder, expected] : rows)
        EXPECT_EQ(vostrel::nearestExistingFolder(folder), expected) << folder.toStdString();
}

TEST_F(MainWindowTest, ADismissedMenuChangesNothing) {
    choose(dir.path(QStringLiteral("from")), QStringLiteral("a.txt"), dir.path(QStringLiteral("to")));
    const auto before = enabledStates();
    for (int button : {1, 2, 3})
        run(button, QString());
    EXPECT_EQ(enabledStates(), before);
    EXPECT_EQ(messages().size(), 0u);
    // Shows that the three presses did reach their menus; without this, buttons that did nothing
    // would pass too.
    EXPECT_EQ(responder.asked<PopupMenuRequest>().size(), 3u);
    EXPECT_EQ(responder.asked<PopupMenuRequest>()[1].menu, QStringLiteral("mirl"));
}

TEST_F(MainWindowTest, CreateShowsTheOneEditor) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    QTest::mouseClick(command(4), Qt::LeftButton);
    // Checked before get is called, so that it tells what the click did.
    ASSERT_TRUE(FormInstance<vostrel::Form2>::isLoaded());
    vostrel::Form2* editor = &FormInstance<vostrel::Form2>::get();
    EXPECT_TRUE(editor->isVisible());
    QTest::mouseClick(command(4), Qt::LeftButton);
    // The same address means the second click showed the editor already loaded and did not make
    // another.
    EXPECT_EQ(&FormInstance<vostrel::Form2>::get(), editor);
    // The editor does not block the main window while it is open.
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(MainWindowTest, UnloadEndsTheProgram) {
    // With Qt's own quitting on the last closed window turned off, the loop can end with 0 only if
    // the unload itself ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Queued, because the close has to happen while the loop below is running.
    QTimer::singleShot(0, form, [this] { form->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing ends the loop within five seconds, it returns 99 and the test fails instead of
    // hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A drive that went away (a stick pulled out): the user is told, and the From pane stays where it was.
// Drive2 moves Dir2 to the current folder of the drive chosen there.
TEST_F(MainWindowTest, DrivesMoveTheirFolderListsAndADriveNotReadyIsTold) {
    const QString stick = dir.createDir(QStringLiteral("stick"));
    const QByteArray stickBytes = stick.toLocal8Bit();
    // Mounting needs rights that a test run may not have, so a refusal skips the test.
    if (::mount("tmpfs", stickBytes.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Takes the mount away if a check leaves the test early. It is detached even when still in
    // use; after the regular unmount below the call finds nothing and its error is ignored.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{stickBytes};
    TearDown();
    SetUp(); // the drive lists read the volumes when the window loads
    auto* drive1 = child<DriveList>("Drive1");
    auto* drive2 = child<DriveList>("Drive2");

    // Drive2 starts disabled, since no file has been clicked in the From pane.
    drive2->setEnabled(true);
    drive2->setDrive(stick);
    // Nothing has been opened on the new volume yet, so its current folder is its root.
    EXPECT_EQ(dir2()->path(), stick);
    EXPECT_EQ(file2()->path(), stick);
    EXPECT_TRUE(command(1)->isEnabled());

    // Both calls must succeed: the drive list still names the volume, but neither the mount nor
    // its folder exists any more.
    ASSERT_EQ(::umount(stickBytes.constData()), 0);
    ASSERT_EQ(::rmdir(stickBytes.constData()), 0);
    const QString dir1Before = dir1()->path();
    const QString drive1Before = drive1->drive();
    drive1->setDrive(stick);

    const auto told = messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(
        told[0].prompt.contains(QStringLiteral("The drive ") + stick + QStringLiteral(" is not ready")));
    EXPECT_EQ(told[0].parent, form);
    EXPECT_EQ(dir1()->path(), dir1Before);
    // The drive list goes back to its former drive, so it keeps matching the folder list beside
    // it.
    EXPECT_EQ(drive1->drive(), drive1Before);
    // Dir1's path did not change, so File1 is still disabled as it was at the start.
    EXPECT_FALSE(file1()->isEnabled());
}

// A folder copy long enough for the progress dialog, cancelled there: told as cancelled, not as success,
// the window keeps its state and the To pane's folder holds nothing of the copy.
TEST_F(MainWindowTest, ACancelledOperationIsToldAsCancelled) {
    const QString from = dir.path(QStringLiteral("from"));
    const QString to = dir.path(QStringLiteral("to"));
    // Opening for writing creates an empty file, which closes again as the temporary object goes.
    // It is the number of files, not their size, that makes the copy slow.
    for (int i = 0; i < 20000; ++i)
        QFile(from + QStringLiteral("/many-%1").arg(i)).open(QIODevice::WriteOnly);
    choose(from, QStringLiteral("a.txt"), to);
    const auto before = enabledStates();

    bool dialogSeen = false;
    QTimer watch;
    // The copy keeps run() from returning, so the Cancel click has to come from a timer that fires
    // in the event loop running meanwhile.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!dialogSeen && modal && modal->objectName() == QStringLiteral("progressDialog")) {
            // The flag keeps later ticks from pressing Cancel again, and tells afterwards whether
            // the dialog appeared at all.
            dialogSeen = true;
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        }
    });
    watch.start(20);
    run(1, QStringLiteral("folder"));
    watch.stop();
    // A fast machine may finish the copy before the dialog appears. There is then no cancel to
    // check, so the test is skipped, not failed.
    if (!dialogSeen)
        GTEST_SKIP() << "the copy ended before the progress dialog showed";

    const auto told = messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].style, 48);
    EXPECT_TRUE(told[0].prompt.startsWith(QStringLiteral("Copying the folder was cancelled.")));
    // A cancel, like a failure, leaves the controls as they were.
    EXPECT_EQ(enabledStates(), before);
    // The listing includes folders, so a partly copied "from" would show up beside existing.txt.
    EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("existing.txt")});
}
