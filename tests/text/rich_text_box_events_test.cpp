// The box's events: KeyPress before the character takes effect, SelChange on every change of the
// selection or caret, MouseDown after the press has moved the caret.
#include "platform/text/rich_text_box.h"

#include "platform/text/rich_text_view.h"
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::RichTextBox;

namespace {

// Each test gets its own box, shown at a fixed size so that the text has room to be laid out. Keys
// go to the inner editor and mouse events to that editor's viewport, while the signals are watched
// on the box itself.
class RichTextBoxEvents : public ::testing::Test {
protected:
    void SetUp() override {
        box.resize(400, 300);
        box.show();
    }
    platform::RichTextView* edit() { return box.editor(); }

    RichTextBox box;
};

TEST_F(RichTextBoxEvents, KeyPressComesBeforeTheCharacterForEveryCharacterKey) {
    // One entry per signal, copied inside the handler: the text has to be read while the signal is
    // being raised, because by the time the key click returns the character is already in.
    struct Seen {
        int key;
        QString text;
        bool empty;
    };
    std::vector<Seen> seen;
    QObject::connect(&box, &RichTextBox::KeyPress,
                     [&](int& key) { seen.push_back({key, box.Text(), box.isEmpty()}); });

    // Qt::Key_A is 65, yet the key reported is 'a', 97: the signal carries the character's code,
    // not Qt's key code.
    QTest::keyClick(edit(), Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(edit(), 'B', Qt::ShiftModifier);
    QTest::keyClick(edit(), Qt::Key_Return);
    QTest::keyClick(edit(), Qt::Key_Backspace);
    QTest::keyClick(edit(), Qt::Key_Backspace);

    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].key, 'a');
    EXPECT_TRUE(seen[0].empty) << "reported before the first character is in the box";
    EXPECT_EQ(seen[1].key, 'B');
    EXPECT_EQ(seen[1].text, QStringLiteral("a"));
    // Enter is reported as 13, although the text then gains "\n" as its line break.
    EXPECT_EQ(seen[2].key, 13);
    EXPECT_EQ(seen[2].text, QStringLiteral("aB"));
    // Backspace counts as a character, code 8. Its entry still holds "aB\n", the state left by
    // Enter; the next one holds "aB", and only after that does the "B" go.
    EXPECT_EQ(seen[3].key, 8);
    EXPECT_EQ(seen[3].text, QStringLiteral("aB\n"));
    EXPECT_EQ(seen[4].key, 8);
    EXPECT_EQ(seen[4].text, QStringLiteral("aB"));
    EXPECT_EQ(box.Text(), QStringLiteral("a"));
}

TEST_F(RichTextBoxEvents, KeysThatProduceNoCharacterRaiseNoKeyPress) {
    box.setText(QStringLiteral("abc"));
    QSignalSpy keyPresses(&box, &RichTextBox::KeyPress);
    // Delete edits the text too, but unlike Backspace it stands for no character and so is not
    // reported.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                        Qt::Key_Delete, Qt::Key_Shift, Qt::Key_PageDown})
        QTest::keyClick(edit(), key);
    QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier); // select all: a shortcut, not a character
    EXPECT_EQ(keyPresses.count(), 0);
}

TEST_F(RichTextBoxEvents, AHandlerMaySwallowOrChangeTheKey) {
    QObject::connect(&box, &RichTextBox::KeyPress, [](int& key) {
        if (key == 'x')
            key = 0;
        else if (key == 'a')
            key = 'b';
    });
    // The handler gets the key by reference and what it leaves there is what gets typed: "a"
    // becomes "b", "x" becomes 0 and is dropped, "c" passes untouched, giving "bc".
    QTest::keyClicks(edit(), QStringLiteral("axc"));
    EXPECT_EQ(box.Text(), QStringLiteral("bc"));
}

TEST_F(RichTextBoxEvents, SelChangeOnTypingSelectingAndCaretMovesOncePerChange) {
    QSignalSpy changes(&box, &RichTextBox::SelChange);
    // Each character moves the caret by one, so three characters make three changes even though
    // nothing is ever selected.
    QTest::keyClicks(edit(), QStringLiteral("abc"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(box.SelLength(), 0);

    changes.clear();
    // The anchor stays at 3 and the caret goes to 2, which selects "c".
    QTest::keyClick(edit(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(box.SelLength(), 1);
    EXPECT_EQ(box.SelText(), QStringLiteral("c"));

    changes.clear();
    // The caret goes from 2 to 0 and the selection disappears in the same step; the two together
    // count as one change.
    QTest::keyClick(edit(), Qt::Key_Home);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(box.SelLength(), 0);

    changes.clear();
    QTest::keyClick(edit(), Qt::Key_Home); // already there: nothing changed
    // Takes the "a" out from behind the caret: the text changes but the caret stays at 0, and
    // SelChange follows the caret and selection, not the text.
    QTest::keyClick(edit(), Qt::Key_Delete); // the caret stays where it is
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(RichTextBoxEvents, MouseDownFollowsThePressThatMovedTheCaret) {
    box.setText(QStringLiteral("some text to click in"));
    std::vector<QString> order;
    // Starts at a value no position can have, so the final check also fails if the MouseDown
    // handler never ran.
    std::int64_t selectionAtMouseDown = -1;
    // Both handlers write into one list, because two separate spies would give counts but not
    // which signal came first.
    QObject::connect(&box, &RichTextBox::SelChange, [&] { order.push_back(QStringLiteral("SelChange")); });
    QObject::connect(&box, &RichTextBox::MouseDown, [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        order.push_back(QStringLiteral("MouseDown %1").arg(int(button)));
        selectionAtMouseDown = std::int64_t(box.editor()->position());
    });
    // Sixty pixels right of the start of the text, so that the press has to move the caret away
    // from 0.
    const QPoint inText = edit()->cursorRect(0).center() + QPoint(60, 0);
    QTest::mousePress(edit()->viewport(), Qt::LeftButton, Qt::NoModifier, inText);
    QTest::mouseRelease(edit()->viewport(), Qt::LeftButton, Qt::NoModifier, inText);
    QTest::mousePress(edit()->viewport(), Qt::RightButton, Qt::NoModifier, inText);

    // Only a minimum, as the test leaves open whether further selection changes come between the
    // two presses; that is why the right press is looked for at the end of the list.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], QStringLiteral("SelChange"));
    EXPECT_EQ(order[1], QStringLiteral("MouseDown 1"));
    EXPECT_EQ(order.back(), QStringLiteral("MouseDown 2"));
    EXPECT_GT(selectionAtMouseDown, 0);
}

TEST_F(RichTextBoxEvents, SetSelTextReplacesTheSelectionOrInsertsAtTheCaret) {
    box.setText(QStringLiteral("one two three"));
    // Find ignores case and selects its match, here 4 to 7, which is what the next call replaces.
    EXPECT_EQ(box.Find(QStringLiteral("TWO")), 4);
    box.setSelText(QStringLiteral("2"));
    EXPECT_EQ(box.Text(), QStringLiteral("one 2 three"));
    EXPECT_EQ(box.SelLength(), 0);
    // The caret was left behind the "2", at 5, with nothing selected, so this inserts there
    // instead of replacing.
    box.setSelText(QStringLiteral("+"));
    EXPECT_EQ(box.Text(), QStringLiteral("one 2+ three"));
    box.setSelText(QString());
    EXPECT_EQ(box.Text(), QStringLiteral("one 2+ three"));
}

TEST_F(RichTextBoxEvents, FindWalksFromTheSelectionToTheEndAndThenFails) {
    box.setText(QStringLiteral("Word, word and sWORDfish"));
    QSignalSpy changes(&box, &RichTextBox::SelChange);
    // Each successful call selects its match and the next goes on behind it: 0, then 6, then 16
    // inside "sWORDfish".
    EXPECT_EQ(box.Find(QStringLiteral("word")), 0);
    EXPECT_EQ(box.SelText(), QStringLiteral("Word"));
    EXPECT_EQ(box.Find(QStringLiteral("word")), 6);
    EXPECT_EQ(box.Find(QStringLiteral("word")), 16);
    EXPECT_EQ(box.Find(QStringLiteral("word")), -1);
    EXPECT_EQ(box.SelText(), QStringLiteral("WORD")) << "a failed search leaves the selection";
    // An empty word is a failed search too. Neither failure touches the selection, so only the
    // three matches are counted below.
    EXPECT_EQ(box.Find(QString()), -1);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(RichTextBoxEvents, SetFocusShowsAHiddenWindowAndFocusesTheBox) {
    box.hide();
    box.SetFocus();
    EXPECT_TRUE(box.isVisible());
    // Asks the window which child holds its focus, which does not depend on the window being the
    // active one on the display.
    EXPECT_EQ(box.window()->focusWidget(), edit());
}

} // namespace
