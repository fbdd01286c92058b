// The find-and-replace dialog: its layout, searching and replacing in the editor's box, its "&Replace"
// state, and its life beside the editor.

#include "editor_fixture.h"

#include "platform/clipboard/clipboard.h"
#include "platform/bridge/twips.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"

#include "platform/forms/long_operation.h"

#include <QLabel>
#include <QDialog>
#include <QTimer>

#include <chrono>

using namespace editor_tests;
using platform::InputBoxRequest;
using platform::MessageBoxRequest;
using platform::MsgBoxResult;

namespace {

class FindDialogTest : public EditorTest {
protected:
    // The editor holding `text`, and the dialog opened from its "Find" item with `word` typed.
    vostrel::Form3& openDialog(const QString& text, const QString& word) {
        vostrel::Form2& editor = openEditor();
        editor.rtb()->setText(text);
        select(editor, 0, 0);
        item(editor, "find")->trigger();
        vostrel::Form3& dialog = FindInstance::get();
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(wordBox(dialog), word);
        return dialog;
    }

    static QLineEdit* wordBox(const vostrel::Form3& dialog) {
        return dialog.findChild<QLineEdit*>(QStringLiteral("Text1"));
    }
    static void press(const vostrel::Form3& dialog, const char* name) {
        QTest::mouseClick(button(dialog, name), Qt::LeftButton);
    }
    static vostrel::Form2& editor() { return EditorInstance::get(); }
    static QString selected() { return editor().rtb()->SelText(); }
    static int selectionStart() { return int(typingArea(editor())->selectionStart()); }
};

} // namespace

TEST_F(FindDialogTest, LayoutCaptionsAndTabOrder) {
    vostrel::Form3& dialog = openDialog({}, {});
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Form3"));
    EXPECT_EQ(dialog.size(), QSize(platform::twipsToPixels(5715), platform::twipsToPixels(1845)));

    expectControls(dialog, {
                               {"Label1", "Enter The Word You Wish To Find:", {120, 360, 3255, 255}},
                               {"Text1", "", {120, 840, 5415, 285}},
                               {"Command2", "&Find", {120, 1320, 1575, 375}},
                               {"Command1", "&Cancel", {2040, 1320, 1575, 375}},
                               {"Command3", "&Replace", {3960, 1320, 1575, 375}, false},
                           });
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label->text(), QStringLiteral("Enter The Word You Wish To Find:"));
    EXPECT_EQ(label->accessibleName(), QStringLiteral("Enter The Word You Wish To Find:"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_FALSE(label->font().bold() || label->font().italic());
    EXPECT_EQ(wordBox(dialog)->text(), QString());

    // Text1 has the focus; then Command1, Command2, Command3.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), wordBox(dialog));
    button(dialog, "Command3")->setEnabled(true);
    for (const char* next : {"Command1", "Command2", "Command3"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), button(dialog, next)) << next;
    }
}

// Enter and Escape press no button: no search is made, nothing is asked, the dialog stays.
TEST_F(FindDialogTest, EnterAndEscapePressNoButton) {
    vostrel::Form3& dialog = openDialog(QStringLiteral("word"), QStringLiteral("absent"));
    QTest::keyClick(wordBox(dialog), Qt::Key_Return);
    QTest::keyClick(wordBox(dialog), Qt::Key_Escape);
    EXPECT_EQ(responder.count(), 0u);
    EXPECT_TRUE(FindInstance::isLoaded());
    EXPECT_TRUE(dialog.isVisible());
}

// Each "&Find" searches on from the end of the selection, ignoring case and inside words; after the
// last match it says "No Match Found", and "&Replace" stays enabled once a search succeeded.
TEST_F(FindDialogTest, FindWalksThroughTheMatchesAndThenSaysNoMatch) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    vostrel::Form3& dialog =
        openDialog(QStringLiteral("Hello there, HELLO again; sayhello."), QStringLiteral("hello"));
    EXPECT_FALSE(button(dialog, "Command3")->isEnabled());

    for (int expectedStart : {0, 13, 29}) {
        press(dialog, "Command2");
        EXPECT_EQ(selectionStart(), expectedStart);
        EXPECT_EQ(selected().toLower(), QStringLiteral("hello"));
        EXPECT_TRUE(button(dialog, "Command3")->isEnabled());
        EXPECT_EQ(QApplication::activeWindow(), &editor());
        EXPECT_EQ(QApplication::focusWidget(), typingArea(editor()));
        EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
        dialog.activateWindow(); // the user comes back to the dialog
    }

    press(dialog, "Command2");
    const auto messages = responder.asked<MessageBoxRequest>();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, QStringLiteral("No Match Found"));
    EXPECT_EQ(messages[0].style, 64);
    EXPECT_EQ(messages[0].title, QStringLiteral("Find"));
    EXPECT_EQ(messages[0].parent, &dialog);
    EXPECT_EQ(selectionStart(), 29); // the selection stays as it was
    EXPECT_TRUE(button(dialog, "Command3")->isEnabled());
}

TEST_F(FindDialogTest, AnEmptyWordOrAnAbsentOneFindsNothing) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    vostrel::Form3& dialog = openDialog(QStringLiteral("some text"), {});
    press(dialog, "Command2");
    wordBox(dialog)->setText(QStringLiteral("absent"));
    press(dialog, "Command2");
    EXPECT_EQ(responder.asked<MessageBoxRequest>().size(), 2u);
    EXPECT_FALSE(button(dialog, "Command3")->isEnabled());
    EXPECT_EQ(editor().rtb()->SelLength(), 0);
}

// The index of a match is not cut to 16 bits: one past 32,767 is found and selected like any other.
TEST_F(FindDialogTest, AMatchFarIntoTheTextIsFoundAndSelected) {
    vostrel::Form3& dialog = openDialog(QString(40000, QLatin1Char('x')) + QStringLiteral(" Needle"),
                                        QStringLiteral("needle"));
    press(dialog, "Command2");
    EXPECT_EQ(selectionStart(), 40001);
    EXPECT_EQ(selected(), QStringLiteral("Needle"));
    EXPECT_TRUE(button(dialog, "Command3")->isEnabled());
}

// A large text is searched in the background. A text edited meanwhile (here by a timer, as a program
// could through the accessibility bus; the user's input waits) is searched again as it now stands:
// the match of the text that is gone is not selected.
TEST_F(FindDialogTest, ALargeTextEditedWhileSearchedIsSearchedAgain) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    // Every character could start the word: the search takes long enough for the edit to come first.
    vostrel::Form3& dialog = openDialog(QString(48 << 20, QLatin1Char('x')) + QStringLiteral("xxxxxxxxNeedle"),
                                        QStringLiteral("xxxxxxxxneedle"));
    bool editedWhileSearching = false;
    QTimer::singleShot(0, [&] {
        editedWhileSearching = platform::longOperationRunning();
        editor().rtb()->setText(QStringLiteral("ab xxxxxxxxNEEDLE"));
    });
    press(dialog, "Command2");
    ASSERT_TRUE(editedWhileSearching);
    EXPECT_EQ(selectionStart(), 3);
    EXPECT_EQ(selected(), QStringLiteral("xxxxxxxxNEEDLE"));
    EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
    EXPECT_TRUE(button(dialog, "Command3")->isEnabled());
}

// A search that takes longer than half a second shows its progress; Cancel stops it, with no message,
// the selection left as it was and "&Replace" still disabled.
TEST_F(FindDialogTest, ALongSearchShowsItsProgressAndCancelStopsIt) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    // Each of the millions of starts compares thousands of characters before it fails: many seconds.
    vostrel::Form3& dialog =
        openDialog(QString(16 << 20, QLatin1Char('a')), QString(3000, QLatin1Char('a')) + QLatin1Char('b'));
    select(editor(), 2, 3);
    const auto started = std::chrono::steady_clock::now();
    QString heading;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (progress && progress->objectName() == QStringLiteral("progressDialog")) {
            heading = progress->findChild<QLabel*>(QStringLiteral("description"))->text();
            QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            cancel.stop();
        } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
            ADD_FAILURE() << "no progress shown";
            QApplication::activeModalWidget()->close();
            cancel.stop();
        }
    });
    cancel.start(50);
    press(dialog, "Command2");
    EXPECT_TRUE(heading.startsWith(QStringLiteral("Searching for \"aaa")));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
    EXPECT_EQ(selectionStart(), 2);
    EXPECT_EQ(editor().rtb()->SelLength(), 3);
    EXPECT_FALSE(button(dialog, "Command3")->isEnabled());
}

// The answer replaces the selection; an empty answer confirmed with OK deletes it; Cancel leaves the
// text as it was; with nothing selected the answer goes in at the caret.
TEST_F(FindDialogTest, ReplaceTakesTheAnswerAndCancelChangesNothing) {
    struct Row {
        std::optional<QString> answer;
        const char* textAfter;
    };
    const Row rows[] = {
        {QStringLiteral("bye"), "say bye, world"},
        {QString(), "say , world"},
        {std::nullopt, "say hello, world"},
    };
    for (const Row& row : rows) {
        responder.clear();
        responder.always<InputBoxRequest>(row.answer);
        vostrel::Form3& dialog = openDialog(QStringLiteral("say hello, world"), QStringLiteral("hello"));
        press(dialog, "Command2");
        dialog.activateWindow();
        press(dialog, "Command3");
        EXPECT_EQ(editor().rtb()->Text(), QString::fromLatin1(row.textAfter));
        if (row.answer) {
            EXPECT_EQ(QApplication::focusWidget(), typingArea(editor()));
        }
        const auto asked = responder.asked<InputBoxRequest>();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].prompt, QStringLiteral("With What Word To Replace The Current One?"));
        EXPECT_EQ(asked[0].title, QStringLiteral("Replace"));
        EXPECT_EQ(asked[0].defaultText, QString());
        FindInstance::unload();
        EditorInstance::unload();
    }

    // After a search without a match "&Replace" works on whatever the editor holds at that moment.
    responder.always<InputBoxRequest>(QStringLiteral("<>"));
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    vostrel::Form3& dialog = openDialog(QStringLiteral("one two"), QStringLiteral("two"));
    press(dialog, "Command2");
    wordBox(dialog)->setText(QStringLiteral("three"));
    press(dialog, "Command2");
    press(dialog, "Command3");
    EXPECT_EQ(editor().rtb()->Text(), QStringLiteral("one <>"));
    select(editor(), 3, 0);
    press(dialog, "Command3");
    EXPECT_EQ(editor().rtb()->Text(), QStringLiteral("one<> <>"));
}

// The dialog is one and outlives the editor; referring to a closed editor creates a hidden, empty one
// (whose Load empties the clipboard), and a match in a hidden editor shows it.
TEST_F(FindDialogTest, OneDialogThatOutlivesTheEditor) {
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
    vostrel::Form3& dialog = openDialog(QStringLiteral("text"), QStringLiteral("ex"));
    press(dialog, "Command2");
    QTest::keyClick(typingArea(editor()), Qt::Key_F,
                    Qt::ControlModifier); // Ctrl+F: the same dialog comes forward
    EXPECT_EQ(&FindInstance::get(), &dialog);
    EXPECT_EQ(wordBox(dialog)->text(), QStringLiteral("ex"));
    EXPECT_TRUE(button(dialog, "Command3")->isEnabled());

    editor().setVisible(false);
    select(editor(), 0, 0);
    press(dialog, "Command2");
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(selected(), QStringLiteral("ex"));

    editor().close();
    letClosedWindowsGo();
    EXPECT_TRUE(FindInstance::isLoaded());
    ASSERT_TRUE(platform::Clipboard::SetText(QStringLiteral("clip")).ok());
    press(dialog, "Command2");
    EXPECT_TRUE(EditorInstance::isLoaded());
    EXPECT_FALSE(editor().isVisible());
    EXPECT_FALSE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
    EXPECT_EQ(responder.asked<MessageBoxRequest>().back().prompt, QStringLiteral("No Match Found"));

    // Cancel and the close box unload it; the next "Find" makes a fresh one.
    for (const bool viaCancel : {true, false}) {
        vostrel::Form3& current = FindInstance::get();
        if (viaCancel)
            press(current, "Command1");
        else
            current.close();
        letClosedWindowsGo();
        EXPECT_FALSE(FindInstance::isLoaded());
        item(editor(), "find")->trigger();
        EXPECT_EQ(wordBox(FindInstance::get())->text(), QString());
        EXPECT_FALSE(button(FindInstance::get(), "Command3")->isEnabled());
    }
}
