// The editor window: its layout and menus, the enabling of the edit items, the clipboard button, the
// edit messages, and its one instance.

#include "editor_fixture.h"

#include "platform/clipboard/clipboard.h"
#include "platform/bridge/twips.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

using namespace editor_tests;

namespace {

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

TEST_F(EditorTest, LayoutCaptionsAndTabOrder) {
    vostrel::Form2& form = openEditor();
    EXPECT_EQ(form.objectName(), QStringLiteral("Form2"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Create File"));
    EXPECT_EQ(form.centralWidget()->size(),
              QSize(platform::twipsToPixels(7455), platform::twipsToPixels(6375)));

    expectControls(form, {
                             {"Command3", "&Create", {240, 240, 1455, 375}},
                             {"rtb", "", {120, 840, 7215, 4815}},
                             {"Command2", "&Copy To Clipboard", {3840, 5880, 1455, 375}},
                             {"Command1", "&Cancel", {5760, 5880, 1455, 375}},
                         });

    // Tab order rtb, Command1, Command2, Command3; rtb has the focus when the window opens. (Tab in
    // the box is a character, so the round is walked from the buttons.)
    EXPECT_EQ(QApplication::focusWidget(), typingArea(form));
    button(form, "Command1")->setFocus();
    QTest::keyClick(button(form, "Command1"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), typingArea(form));
    button(form, "Command1")->setFocus();
    for (const char* next : {"Command2", "Command3"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), button(form, next)) << next;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), typingArea(form));
}

TEST_F(EditorTest, MenusInOrderWithCaptionsShortcutsAndSeparators) {
    vostrel::Form2& form = openEditor();
    struct Entry {
        QString name, caption;
        QKeySequence shortcut;
    };
    const std::vector<std::vector<Entry>> menus = {
        {{"file", "&File", {}}, {"create", "&Create File", {}}, {"brek", "", {}}, {"cancel", "&Cancel", {}}},
        {{"edit", "Edit", {}},
         {"cut", "Cut", QKeySequence(QStringLiteral("Ctrl+X"))},
         {"copy", "Copy", QKeySequence(QStringLiteral("Ctrl+C"))},
         {"paste", "Paste", QKeySequence(QStringLiteral("Ctrl+V"))},
         {"undo", "Undo", {}},
         {"ghjk", "", {}},
         {"find", "Find", QKeySequence(QStringLiteral("Ctrl+F"))}},
    };
    const QList<QAction*> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[int(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), menus[m][0].name);
        EXPECT_EQ(menu->title(), menus[m][0].caption);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), qsizetype(menus[m].size() - 1));
        for (std::size_t i = 1; i < menus[m].size(); ++i) {
            const Entry& e = menus[m][i];
            QAction* a = items[int(i - 1)];
            EXPECT_EQ(a->objectName(), e.name);
            EXPECT_EQ(a->isSeparator(), e.caption.isEmpty()) << e.name.toStdString();
            if (!a->isSeparator()) {
                EXPECT_EQ(a->text(), e.caption);
                EXPECT_EQ(a->shortcut(), e.shortcut) << e.name.toStdString();
            }
        }
    }
}

// Opening empties the clipboard; then cut, copy and paste are off, undo and find on.
TEST_F(EditorTest, LoadEmptiesTheClipboardAndDisablesTheSelectionItems) {
    ASSERT_TRUE(platform::Clipboard::SetText(QStringLiteral("left by another program")).ok());
    vostrel::Form2& form = openEditor();
    EXPECT_FALSE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
    EXPECT_EQ(editItems(form), "---f");
    for (const char* name : {"undo", "create", "cancel"})
        EXPECT_TRUE(item(form, name)->isEnabled()) << name;
}

// KeyPress reads the text before the character is in it; keys that give no character change nothing.
TEST_F(EditorTest, FindFollowsTheTextAsItWasWhenTheKeyWasReported) {
    vostrel::Form2& form = openEditor();
    QWidget* area = typingArea(form);
    struct Step {
        Qt::Key key;
        const char* itemsAfter;
        const char* textAfter;
    };
    const Step steps[] = {
        {Qt::Key_A, "----", "a"},         // the box was empty when "a" was reported
        {Qt::Key_Delete, "----", "a"},    // no character: no KeyPress
        {Qt::Key_Left, "----", "a"},      // a caret move, nothing selected
        {Qt::Key_B, "---f", "ba"},        // typing moves the caret: the selection items stay off
        {Qt::Key_Backspace, "---f", "a"}, // Backspace is a character; the box held "b" when it came
        {Qt::Key_Backspace, "---f", "a"}, // nothing before the caret: the box still held "a"
        {Qt::Key_Delete, "---f", ""},
        {Qt::Key_Return, "----", "\n"}, // Enter is a character too; the box was empty
    };
    for (const Step& s : steps) {
        QTest::keyClick(area, s.key);
        EXPECT_EQ(editItems(form), s.itemsAfter) << "after key " << s.key;
        EXPECT_EQ(form.rtb()->Text(), QString::fromLatin1(s.textAfter)) << "after key " << s.key;
    }
}

// Selecting turns cut, copy and paste on; a caret move without a selection turns them off; a mouse press
// sets paste from the clipboard instead.
TEST_F(EditorTest, SelectionAndMousePressSetTheEditItems) {
    vostrel::Form2& form = openEditor();
    QTest::keyClicks(typingArea(form), QStringLiteral("some words"));

    QTest::keyClick(typingArea(form), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editItems(form), "xcvf");
    QTest::keyClick(typingArea(form), Qt::Key_Right);
    EXPECT_EQ(editItems(form), "---f");
    select(form, 0, 4);
    EXPECT_EQ(editItems(form), "xcvf");

    QWidget* surface = typingArea(form)->viewport();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(5, 5)); // the empty clipboard: paste off
    EXPECT_EQ(form.rtb()->SelLength(), 0);
    EXPECT_EQ(editItems(form), "---f");

    ASSERT_TRUE(platform::Clipboard::SetText(QStringLiteral("x")).ok());
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(5, 5)); // any button: paste from the clipboard
    EXPECT_EQ(editItems(form), "--vf");
    QTest::keyClick(typingArea(form), Qt::Key_End); // the next caret move has the selection decide again
    EXPECT_EQ(editItems(form), "---f");
}

TEST_F(EditorTest, CopyToClipboardPutsTheWholeTextWhateverIsSelected) {
    vostrel::Form2& form = openEditor();
    QPushButton* copyAll = button(form, "Command2");

    QTest::mouseClick(copyAll, Qt::LeftButton); // an empty box: the clipboard holds the empty text
    EXPECT_TRUE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
    EXPECT_EQ(clipboardText(), QString());

    form.rtb()->setText(QStringLiteral("first line\nsecond line"));
    select(form, 0, 5);
    QTest::mouseClick(copyAll, Qt::LeftButton);
    EXPECT_EQ(clipboardText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(form.rtb()->SelLength(), 5);
}

// The four edit items reach the box through its window handle.
TEST_F(EditorTest, CutCopyPasteAndUndoThroughTheEditItems) {
    vostrel::Form2& form = openEditor();
    form.rtb()->setText(QStringLiteral("alpha beta"));

    select(form, 0, 5);
    item(form, "copy")->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("alpha"));
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral("alpha beta"));

    select(form, 5, 5);
    item(form, "cut")->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral(" beta"));
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral("alpha"));

    select(form, 0, 0);
    item(form, "paste")->setEnabled(true); // as a mouse press with text on the clipboard leaves it
    item(form, "paste")->trigger();
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral(" betaalpha"));

    item(form, "undo")->trigger();
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral("alpha"));
}

// One editor in the program; Cancel (button or menu) and the close box unload it with its text, and the
// next opening is a new, empty editor whose Load empties the clipboard again.
TEST_F(EditorTest, OneInstanceClosedAndReopenedEmpty) {
    vostrel::Form2& first = openEditor();
    QTest::keyClicks(typingArea(first), QStringLiteral("typed"));
    EXPECT_EQ(&EditorInstance::show(), &first);
    EXPECT_EQ(first.rtb()->Text(), QStringLiteral("typed"));

    const std::function<void(vostrel::Form2&)> closers[] = {
        [](vostrel::Form2& f) { QTest::mouseClick(button(f, "Command1"), Qt::LeftButton); },
        [](vostrel::Form2& f) { item(f, "cancel")->trigger(); },
        [](vostrel::Form2& f) { f.close(); },
    };
    for (const auto& closeEditor : closers) {
        vostrel::Form2& form = openEditor();
        QTest::keyClicks(typingArea(form), QStringLiteral("a full window"));
        ASSERT_TRUE(platform::Clipboard::SetText(QStringLiteral("clip")).ok());
        closeEditor(form);
        letClosedWindowsGo();
        EXPECT_FALSE(EditorInstance::isLoaded());

        vostrel::Form2& again = openEditor();
        EXPECT_TRUE(again.rtb()->isEmpty());
        EXPECT_FALSE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
        EXPECT_EQ(editItems(again), "---f");
        again.close();
        letClosedWindowsGo();
    }
    EXPECT_EQ(responder.count(), 0u); // closing asks nothing
}
