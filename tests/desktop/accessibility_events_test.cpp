// What a screen reader is told, caught in the process where the platform's bridge would take it: from
// the editor's box while a person types, every change of the text as an event of the right kind with
// its position and text, the selection, and lines read whole; from the forms, where the focus goes on
// landing on a list and on opening a popup menu.

#include "platform/forms/folder_list.h"
#include "platform/forms/popup_menu.h"
#include "platform/text/rich_text_accessible.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using platform::RichTextBox;
using platform::RichTextView;
using testing_support::TempDir;

namespace {

// One event in a form that compares with ==. The fields change meaning with the type: a focus
// event keeps the role in position and the name in inserted, and a selection event keeps its start
// in position and its end, as decimal text, in inserted.
struct Heard {
    QAccessible::Event type;
    int position;
    QString removed;
    QString inserted;
    bool operator==(const Heard&) const = default;
};

// gtest prints mismatched lists through this operator and finds it by argument-dependent lookup,
// so it has to stay in the namespace of Heard.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{type " << h.type << ", at " << h.position << ", removed \"" << h.removed.toStdString()
               << "\", inserted \"" << h.inserted.toStdString() << "\"}";
}

// The update handler is a plain function without a context argument, so listen reaches the running
// fixture's list through this pointer. While it is null, events are dropped.
std::vector<Heard>* g_heard = nullptr;
// A focus event is kept as the role and name of what took the focus.
constexpr QAccessible::Event e_focus = QAccessible::Focus;

// Reads each event as the platform's bridge does: by its type, as the class that type stands for.
void listen(QAccessibleEvent* event) {
    if (!g_heard)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        g_heard->push_back({e->type(), e->changePosition(), {}, e->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        g_heard->push_back({e->type(), e->changePosition(), e->textRemoved(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        g_heard->push_back({e->type(), e->changePosition(), e->textRemoved(), e->textInserted()});
        break;
    }
    case QAccessible::Focus: {
        // An event may have no interface to offer; role -1 and an empty name then stand in for it.
        QAccessibleInterface* focused = event->accessibleInterface();
        g_heard->push_back({e_focus,
                            focused ? focused->role() : -1,
                            {},
                            focused ? focused->text(QAccessible::Name) : QString()});
        break;
    }
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        g_heard->push_back({e->type(), e->selectionStart(), {}, QString::number(e->selectionEnd())});
        break;
    }
    // Other kinds of event are dropped, so that the expected lists need to name only the kinds
    // above.
    default:
        break;
    }
}

// This builder and those below fill the fields just as listen does for the same type. A change to
// one side needs the same change on the other, or equal events stop comparing equal.
Heard inserted(int at, const char* text) {
    return {QAccessible::TextInserted, at, {}, QString::fromUtf8(text)};
}
Heard removed(int at, const char* text) {
    return {QAccessible::TextRemoved, at, QString::fromUtf8(text), {}};
}
Heard updated(int at, const char* gone, const char* put) {
    return {QAccessible::TextUpdated, at, QString::fromUtf8(gone), QString::fromUtf8(put)};
}
Heard selected(int start, int end) {
    return {QAccessible::TextSelectionChanged, start, {}, QString::number(end)};
}

Heard focused(QAccessible::Role role, const char* name) {
    return {QAccessible::Focus, static_cast<int>(role), {}, QString::fromUtf8(name)};
}

// Qt hands its accessibility events to a listener only while its bridge to assistive technology is on,
// which takes the accessibility bus (see accessibility_bus.sh).
bool bridgeIsOn() {
    // The wait of up to ten seconds is spent once in a process. Later calls only read the current
    // state, so without a bus the remaining tests skip at once.
    static bool waited = false;
    QElapsedTimer waiting;
    waiting.start();
    while (!waited && !QAccessible::isActive() && waiting.elapsed() < 10000)
        QTest::qWait(20);
    waited = true;
    return QAccessible::isActive();
}

// Collects events into heard for the length of one test. gtest builds a new fixture for each test,
// so the list starts empty.
class Listening : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bridgeIsOn())
            GTEST_SKIP() << "no accessibility bus: run under accessibility_bus.sh";
        // The call returns the handler it replaces, which is kept so that TearDown can put it
        // back.
        previous = QAccessible::installUpdateHandler(listen);
        g_heard = &heard;
    }
    void TearDown() override {
        g_heard = nullptr;
        // TearDown also runs after SetUp has skipped. The bridge was off and previous is still
        // null then, so this check keeps a null handler from being installed.
        if (QAccessible::isActive())
            QAccessible::installUpdateHandler(previous);
    }
    // Drains the list: the focus events come back in order, and everything else heard so far is
    // thrown away with them, so the next call sees only what came later.
    std::vector<Heard> focusChanges() {
        std::vector<Heard> out;
        for (const Heard& h : heard) {
            if (h.type == QAccessible::Focus)
                out.push_back(h);
        }
        heard.clear();
        return out;
    }

    std::vector<Heard> heard;
    QAccessible::UpdateHandler previous = nullptr;
};

// Adds a shown and focused text box to the listener. The box is a member of the derived class, so
// it is destroyed before the list in the base.
class AccessibleTextTest : public Listening {
protected:
    void SetUp() override {
        Listening::SetUp();
        // GTEST_SKIP leaves only the base SetUp, so this one has to check for itself before it
        // shows a window.
        if (IsSkipped())
            return;
        box.setAccessibleName(QStringLiteral("Text"));
        box.resize(400, 200);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        view()->setFocus();
        // Showing and focusing the box raise events of their own; clearing them lets a test count
        // from its first key.
        heard.clear();
    }

    RichTextView* view() { return box.editor(); }
    // The result is used without a null check, so the view's interface must offer a text
    // interface.
    QAccessibleTextInterface* text() {
        return QAccessible::queryAccessibleInterface(view())->textInterface();
    }
    // The text changes heard since the last call, the selection events left out.
    std::vector<Heard> changes() {
        std::vector<Heard> out;
        for (const Heard& h : heard) {
            if (h.type != QAccessible::TextSelectionChanged && h.type != QAccessible::Focus)
                out.push_back(h);
        }
        // Selection and focus events go too, so a test that wants them must read heard before it
        // calls this.
        heard.clear();
        return out;
    }
    // A failed assertion here ends this helper and not the test that called it, though the test is
    // still marked as failed.
    void loadFile(const QByteArray& bytes) {
        const QString path = dir.createFile(QStringLiteral("t.txt"), bytes);
        ASSERT_TRUE(box.LoadFile(path).ok());
    }

    TempDir dir;
    RichTextBox box;
};

TEST_F(AccessibleTextTest, EveryEditIsToldAsWhatItChanged) {
    QTest::keyClicks(view(), QStringLiteral("Hello"));
    EXPECT_EQ(changes(), (std::vector<Heard>{inserted(0, "H"), inserted(1, "e"), inserted(2, "l"),
                                             inserted(3, "l"), inserted(4, "o")}));

    // Backspace takes the "o" at 4, and Delete after Home takes the "H" at 0, which leaves "ell"
    // for the next step. Home changes no text and so adds nothing to the list.
    QTest::keyClick(view(), Qt::Key_Backspace);
    QTest::keyClick(view(), Qt::Key_Home);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(changes(), (std::vector<Heard>{removed(4, "o"), removed(0, "H")}));

    // Typing over a selection is told as one update, not as a removal and an insertion. Undo tells
    // the same pair of texts swapped, and redo swaps them back.
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view(), QStringLiteral("X"));
    view()->undo();
    view()->redo();
    EXPECT_EQ(changes(),
              (std::vector<Heard>{updated(0, "ell", "X"), updated(0, "X", "ell"), updated(0, "ell", "X")}));

    // After the redo the text is "X" with the caret behind it, so the paste lands at 1 and its CR
    // LF is told as one "\n". setText then replaces all of it in a single update.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    box.setText(QStringLiteral("new"));
    EXPECT_EQ(changes(), (std::vector<Heard>{inserted(1, "a\nb"), updated(0, "Xa\nb", "new")}));
    EXPECT_EQ(text()->text(0, text()->characterCount()), QStringLiteral("new"));
}

TEST_F(AccessibleTextTest, LineBreaksAreOneCharacterHoweverSpelled) {
    // A CR, a CR LF and an LF: deleting the "b" joins the CR and the LF into one line break.
    loadFile("one\r\ntwo\rb\nc");
    // Loading changes the text as well; only the deletion below is to be compared.
    heard.clear();
    // The file has 12 bytes, and the CR LF pair counts once, which gives 11 characters.
    EXPECT_EQ(text()->characterCount(), 11);
    EXPECT_EQ(text()->text(0, 11), QStringLiteral("one\ntwo\nb\nc"));
    int start = -1, end = -1;
    // Offset 5 is the "w" of "two". Its line starts at 4, after "one" and a break, and ends at 8
    // because its own break belongs to it.
    EXPECT_EQ(text()->textAtOffset(5, QAccessible::LineBoundary, &start, &end), QStringLiteral("two\n"));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 8));

    // This selects the "b". Without it the CR and the LF stand side by side and count as one, so
    // the text shrinks by two, from 11 to 9, and the event has to say "b\n" for a single deleted
    // letter.
    view()->setSelection(8, 9);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(changes(), (std::vector<Heard>{removed(8, "b\n")}));
    EXPECT_EQ(text()->characterCount(), 9);
    EXPECT_EQ(text()->text(0, 9), QStringLiteral("one\ntwo\nc"));
}

TEST_F(AccessibleTextTest, ALineIsReadWholeAtTheCaret) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view())->text(QAccessible::Name), QStringLiteral("Text"));
    QTest::keyClicks(view(), QStringLiteral("Hello world"));
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClicks(view(), QStringLiteral("Line two"));

    // A reader walks the attribute runs over the line it reads and reads up to the end of the last run.
    for (const int offset : {0, 11, 12, 20}) {
        SCOPED_TRACE(offset);
        int start = -1, end = -1;
        // The text is 11 characters, a break and 8 more, 20 in all. The offsets tried are its
        // start, the break, the start of the second line and the very end, and each must give the
        // one run from 0 to 20.
        text()->attributes(offset, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 20);
    }
    int start = -1, end = -1;
    // The caret stands at 20, behind the last character, and still counts as on the last line,
    // which has no break to return.
    EXPECT_EQ(text()->textAtOffset(text()->cursorPosition(), QAccessible::LineBoundary, &start, &end),
              QStringLiteral("Line two"));
    EXPECT_EQ(text()->textAtOffset(3, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("Hello world\n"));
}

TEST_F(AccessibleTextTest, SelectionChangesAreToldEvenWhereTheCaretStays) {
    QTest::keyClicks(view(), QStringLiteral("abc"));
    heard.clear();
    // The caret starts at 3. Two shifted steps select 2 to 3 and then 1 to 3; the plain step drops
    // the selection at 1 without moving the caret, so a caret event alone could not tell it.
    QTest::keyClick(view(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Left); // collapses to the caret, which stays at 1
    EXPECT_EQ(view()->position(), 1u);
    std::vector<Heard> selections;
    for (const Heard& h : heard) {
        if (h.type == QAccessible::TextSelectionChanged)
            selections.push_back(h);
    }
    EXPECT_EQ(selections, (std::vector<Heard>{selected(2, 3), selected(1, 3), selected(1, 1)}));
}

TEST_F(AccessibleTextTest, AHugeTextIsToldAndReadInBoundedParts) {
    // The text is longer than the limit by 5000, so a missing bound shows up as a wrong size.
    const qsizetype big = static_cast<qsizetype>(platform::kMostSent) + 5000;
    QGuiApplication::clipboard()->setText(QString(big, QLatin1Char('x')));
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    const std::vector<Heard> told = changes();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].inserted.size(), static_cast<qsizetype>(platform::kMostSent));
    // What a reader asks for as "all of it" comes in a bounded part.
    EXPECT_EQ(text()->characterCount(), big);
    // The character count stays the true length; only the text handed back is cut.
    EXPECT_EQ(text()->text(0, text()->characterCount()).size(), static_cast<qsizetype>(platform::kMostSent));
    int start = -1, end = -1;
    EXPECT_EQ(text()->textAtOffset(10, QAccessible::NoBoundary, &start, &end).size(),
              static_cast<qsizetype>(platform::kMostSent));
    // The offsets describe the part that was returned, not the whole text.
    EXPECT_EQ(end - start, static_cast<int>(platform::kMostSent));
    // Offsets a client sends that lie outside the text answer nothing rather than fail.
    EXPECT_TRUE(text()->text(-5, -1).isEmpty());
    EXPECT_TRUE(text()->text(big + 10, big + 20).isEmpty());
    EXPECT_TRUE(text()->textAfterOffset(big, QAccessible::LineBoundary, &start, &end).isEmpty());
    // start still held an offset from the earlier call, so -1 shows that this call reset it.
    EXPECT_EQ(start, -1);
}

TEST_F(Listening, LandingOnAListMovesTheReaderToItsCurrentEntry) {
    TempDir dir;
    dir.createFile(QStringLiteral("sub/a.txt"));
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* folders = new platform::FolderList(&window);
    folders->setAccessibleName(QStringLiteral("folders"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(folders);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(folders->setPath(dir.path()).ok());
    // The second focus event names the current entry, so there has to be one before the focus
    // arrives.
    ASSERT_TRUE(folders->currentIndex().isValid());
    const QString current = folders->entryName(folders->currentIndex().row());
    before->setFocus();
    // Lets events still queued from the setup arrive, so that the clear below drops them too.
    QTest::qWait(20);
    heard.clear();

    QTest::keyClick(before, Qt::Key_Tab);
    QTest::qWait(20);
    const std::vector<Heard> told = focusChanges();
    // The order matters: the list comes first and its entry last, which leaves the reader on the
    // entry.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], focused(QAccessible::List, "folders"));
    EXPECT_EQ(told[1], focused(QAccessible::ListItem, current.toUtf8().constData()));
}

TEST_F(Listening, APopupMenuOpensWithItsFirstItemCurrent) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(&window);
    menu.addAction(QStringLiteral("File"))->setObjectName(QStringLiteral("file"));
    menu.addAction(QStringLiteral("Folder"))->setObjectName(QStringLiteral("folder"));
    QAction* active = nullptr;
    // PopupMenu does not return while the menu is open, so a timer that fires meanwhile notes the
    // active item and closes the menu.
    QTimer::singleShot(100, &menu, [&] {
        active = menu.activeAction();
        menu.close();
    });
    // With the menu as context, this timer dies with it and cannot fire on a dangling reference
    // after the test.
    QTimer::singleShot(5000, &menu, [&] { menu.close(); }); // a fault must fail the test, not hang it
    platform::PopupMenu(menu);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->text(), QStringLiteral("File"));
    const std::vector<Heard> told = focusChanges();
    ASSERT_FALSE(told.empty());
    // Only the first event is compared, since closing the menu may move the focus again.
    EXPECT_EQ(told.front(), focused(QAccessible::MenuItem, "File"));
}

} // namespace
