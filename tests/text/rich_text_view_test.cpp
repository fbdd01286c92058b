// The box's view under the offscreen display: editing by keyboard and mouse as a person does it,
// input-method composition, drops, very long lines, and what a screen reader reads through QAccessible.
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"
#include "platform/text/send_message.h"

#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using platform::RichTextBox;
using platform::RichTextView;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

// Each test starts with an exposed window and the focus in the view. Keys are sent to the view,
// mouse and drop events to its viewport, and results are read back either as offsets from the view
// or as text from the box.
class RichTextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.resize(400, 200);
        box.show();
        // The tests turn positions into pixels and back, so the window has to be on the display
        // before they begin; a failure here ends the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        view()->setFocus();
    }
    RichTextView* view() { return box.editor(); }
    QWidget* surface() { return view()->viewport(); }
    // The middle of the caret's rectangle at a position, in the viewport's coordinates, ready to
    // be used as a mouse point.
    QPoint pointOf(std::uint64_t position) { return view()->cursorRect(position).center(); }
    // Anchor first, then caret, so the direction shows: {9, 0} is a selection made backwards from
    // 9 to 0.
    std::pair<std::uint64_t, std::uint64_t> selection() { return {view()->anchor(), view()->position()}; }

    RichTextBox box;
};

TEST_F(RichTextViewTest, KeysMoveAndSelectAsOnLinux) {
    // The lines start at 0, 15, 20 and 21 and the text ends at 24; a line break takes up one
    // position.
    box.setText(QStringLiteral("one two, three\nfour\n\nsix"));
    struct Step {
        QKeyCombination key;
        std::uint64_t anchor, position;
    };
    // The steps build on one another: each key acts on the anchor and caret the previous row left,
    // so a row cannot be moved or removed without working out the ones after it again.
    const Step steps[] = {
        {Qt::Key_End, 14, 14},
        {Qt::CTRL | Qt::Key_Left, 9, 9},         // to the start of "three"
        {Qt::CTRL | Qt::Key_Left, 7, 7},         // the comma is a word of its own
        {Qt::CTRL | Qt::Key_Right, 9, 9},
        {Qt::SHIFT | Qt::Key_Home, 9, 0},
        {Qt::Key_Right, 9, 9},                   // a selection collapses to its end
        {Qt::Key_Down, 15 + 4, 15 + 4},          // "four" is shorter: its end
        {Qt::Key_Down, 20, 20},                  // the empty line
        {Qt::SHIFT | Qt::Key_Down, 20, 24},       // the column kept from "four"
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Home, 20, 0},
        {Qt::CTRL | Qt::Key_End, 24, 24},
        {Qt::CTRL | Qt::Key_A, 0, 24},
        {Qt::Key_Left, 0, 0},
        {Qt::Key_PageDown, 24, 24},              // everything is on one page
    };
    for (const Step& s : steps) {
        QTest::keyClick(view(), s.key.key(), s.key.keyboardModifiers());
        EXPECT_EQ(selection(), std::make_pair(s.anchor, s.position)) << QKeySequence(s.key).toString().toStdString();
    }
}

TEST_F(RichTextViewTest, TypingDeletingAndUndoInSteps) {
    QTest::keyClicks(view(), QStringLiteral("abc def"));
    // Removes "def" but keeps the space before it.
    QTest::keyClick(view(), Qt::Key_Backspace, Qt::ControlModifier); // the word before the caret
    EXPECT_EQ(box.Text(), QStringLiteral("abc "));
    QTest::keyClick(view(), Qt::Key_Home);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(box.Text(), QStringLiteral("bc "));
    // Undo goes back one step at a time: first the "a" taken by Delete, then the word taken by
    // Ctrl+Backspace. The redo after them removes that word again.
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("abc "));
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("abc def"));
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // redo
    EXPECT_EQ(box.Text(), QStringLiteral("abc "));
    std::int32_t zero = 0;
    // The message works on the same history as Ctrl+Z. The first one brings "def" back, the second
    // takes away all seven typed characters in one step.
    platform::SendMessageA(box.hWnd(), platform::EM_UNDO, 0, &zero);
    platform::SendMessageA(box.hWnd(), platform::EM_UNDO, 0, &zero);
    EXPECT_EQ(box.Text(), QString()) << "characters typed in a row are undone together";
}

TEST_F(RichTextViewTest, EnterTypesTheLineBreakOfItsLine) {
    TempDir dir;
    const QString path = dir.createFile(QStringLiteral("mixed.txt"), "crlf\r\nlf\nlast");
    ASSERT_TRUE(box.LoadFile(path).ok());
    // Between "cr" and "lf" of the first line, which ends in CR LF, so the new break has to be CR
    // LF as well.
    view()->setSelection(2, 2);
    QTest::keyClick(view(), Qt::Key_Return);
    // The CR LF counts as one position and the break just typed added another, so the second line
    // now starts at 6 and 7 lies between its "l" and "f".
    view()->setSelection(7, 7); // inside "lf"
    QTest::keyClick(view(), Qt::Key_Return);
    ASSERT_TRUE(box.SaveFile(path).ok());
    // The bytes on disk tell the two kinds of break apart: CR LF for the one typed in the first
    // line, a bare LF for the one typed in the second.
    EXPECT_EQ(contentOf(path), QByteArray("cr\r\nlf\r\nl\nf\nlast"));
}

TEST_F(RichTextViewTest, MouseClickDoubleAndTripleClickAndShiftClick) {
    box.setText(QStringLiteral("alpha beta gamma\nsecond line"));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, pointOf(8));
    EXPECT_EQ(selection(), std::make_pair(std::uint64_t(8), std::uint64_t(8)));
    // Position 20 is on the second line, which starts at 17; the anchor stays where the plain
    // click put it.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::ShiftModifier, pointOf(20));
    EXPECT_EQ(selection(), std::make_pair(std::uint64_t(8), std::uint64_t(20)));

    QTest::mouseDClick(surface(), Qt::LeftButton, {}, pointOf(8));
    EXPECT_EQ(box.SelText(), QStringLiteral("beta"));
    // A further press at the same point, soon after the double click, widens the selection from
    // the word to the whole line.
    QTest::mousePress(surface(), Qt::LeftButton, {}, pointOf(8)); // the third click, in time
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, pointOf(8));
    EXPECT_EQ(box.SelText(), QStringLiteral("alpha beta gamma\n")) << "the line with its break";
}

TEST_F(RichTextViewTest, DraggingOutOfTheViewScrollsAndSelectsOn) {
    QString text;
    // Far more lines than a view 200 pixels high can show, so there is plenty left to scroll.
    for (int line = 0; line < 200; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    box.setText(text);
    QTest::mousePress(surface(), Qt::LeftButton, {}, pointOf(2));
    // Built by hand so that it says what a drag says: no button caused this event, but the left
    // one is held. The point is 30 pixels below the lower edge.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, surface()->height() + 30), surface()->mapToGlobal(QPointF(20, surface()->height() + 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface(), &move);
    // Read after the move and before the wait. No further mouse event is sent in between, so
    // whatever scrolling is measured below went on by itself while the button was held.
    const int firstBefore = view()->verticalScrollBar()->value();
    QTest::qWait(400);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(20, surface()->height() + 30));
    EXPECT_GT(view()->verticalScrollBar()->value(), firstBefore + 2) << "the view scrolled while the button was held";
    EXPECT_EQ(view()->anchor(), 2u);
    // The scroll bar counts lines, so its value can be used directly as the index of the first
    // line shown.
    const std::uint64_t lastShown = box.model().lineStart(std::uint64_t(view()->verticalScrollBar()->value()));
    EXPECT_GT(view()->position(), lastShown) << "the selection followed the scrolling";
}

TEST_F(RichTextViewTest, InputMethodCompositionShowsInPlaceAndCommits) {
    box.setText(QStringLiteral("ab"));
    view()->setSelection(1, 1);
    // Text still being composed, placed at the caret between "a" and "b". It is drawn there but
    // must stay out of the document until it is committed.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(view(), &composing);
    EXPECT_EQ(box.Text(), QStringLiteral("ab")) << "composition is not text yet";
    EXPECT_GT(view()->cursorRect(2).left(), QRect(view()->cursorRect(1)).left());
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf16(u"\u304b"));
    // The commit ends the composition and puts one character in its place, so the caret goes from
    // 1 to 2 and nothing of "ka" remains.
    QApplication::sendEvent(view(), &committed);
    EXPECT_EQ(box.Text(), QString::fromUtf16(u"a\u304bb"));
    EXPECT_EQ(view()->position(), 2u);
    // For this one-line text, what the input method is told surrounds the caret is the whole text.
    EXPECT_EQ(view()->inputMethodQuery(Qt::ImSurroundingText).toString(), box.Text());
}

TEST_F(RichTextViewTest, ATextDroppedOnTheViewGoesWhereItFell) {
    box.setText(QStringLiteral("left right"));
    QMimeData mime;
    mime.setText(QStringLiteral("middle "));
    // Position 5 is just before "right". The enter event goes first, as it does in a real drag,
    // and offers the same data as the drop.
    QDragEnterEvent enter(pointOf(5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &enter);
    QDropEvent drop(QPointF(pointOf(5)), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &drop);
    EXPECT_EQ(box.Text(), QStringLiteral("left middle right"));
    EXPECT_EQ(box.SelText(), QStringLiteral("middle ")) << "the dropped text is selected";
}

TEST_F(RichTextViewTest, AVeryLongLineMapsPointsAndPositionsBothWays) {
    // A single line of 3,145,728 characters, all of the same width.
    const QString line = QString(3 * 1024 * 1024, QLatin1Char('m'));
    box.setText(line + QStringLiteral("\nshort"));
    constexpr std::uint64_t segment = platform::LineLayouts::kSegment; // laid out a stretch at a time
    // The last position of one stretch and the first of the next are both tried, along with points
    // far into the line and its very end, because an error in joining stretches would show at
    // their edges.
    for (std::uint64_t position : {std::uint64_t(0), segment - 1, segment, 1000 * segment + 1, std::uint64_t(1500000),
                                   std::uint64_t(line.size())}) {
        // Setting the selection also scrolls to the caret, which the check on its rectangle relies
        // on.
        view()->setSelection(position, position);
        const QRect caret = view()->cursorRect(position);
        EXPECT_TRUE(surface()->rect().contains(caret.center())) << "scrolled to " << position;
        // One pixel right of the caret's middle has to lead back to the same position, so that the
        // two mappings agree.
        EXPECT_EQ(view()->positionAt(caret.center() + QPoint(1, 0)), position) << position;
    }
    view()->setSelection(1500000, 1500000);
    QTest::keyClick(view(), Qt::Key_X);
    QApplication::processEvents(); // painted, with only the edited stretch laid out again
    // One stretch before the edit, both sides of the new "x", and one stretch after it: the
    // positions behind the edit have moved by one and must still map correctly.
    for (std::uint64_t position : {std::uint64_t(1500000 - segment), std::uint64_t(1500000), std::uint64_t(1500001),
                                   std::uint64_t(1500000 + segment)}) {
        view()->setSelection(position, position);
        EXPECT_EQ(view()->positionAt(view()->cursorRect(position).center() + QPoint(1, 0)), position) << position;
    }
    EXPECT_GT(view()->cursorRect(1500001).left(), view()->cursorRect(1500000).left());
    // Back to the start, since Find searches onwards from the selection and the match lies before
    // the last position tried.
    view()->setSelection(0, 0);
    // One more than before for the "x"; the line break is not part of the line's length.
    EXPECT_EQ(box.model().lineLength(0), std::uint64_t(line.size()) + 1);
    EXPECT_EQ(box.Find(QStringLiteral("mxm")), 1499999);
}

TEST_F(RichTextViewTest, TabsAndWideCharactersTakeTheirOwnWidth) {
    box.setText(QString::fromUtf16(u"a\tb\n\u4e2d\u6587x\nab"));
    // The width of one character as the distance between the carets before and after it. This only
    // works when both are on the same line, so it must not be asked about a line break.
    const auto advance = [&](std::uint64_t from) { return view()->cursorRect(from + 1).left() - view()->cursorRect(from).left(); };
    const int letter = advance(8); // "a" of the last line
    ASSERT_GT(letter, 0);
    // The tab is at position 1, after a single letter, and the next stop is more than two letters
    // away.
    EXPECT_GT(advance(1), 2 * letter) << "a tab reaches the next tab stop";
    EXPECT_GT(advance(4), letter) << "a CJK character is wider than a Latin letter";
    EXPECT_EQ(view()->positionAt(view()->cursorRect(5).center() + QPoint(1, 0)), 5u);
}

TEST_F(RichTextViewTest, AScreenReaderReadsAndEditsTheText) {
    box.setText(QStringLiteral("first line\nsecond words here"));
    view()->setSelection(11, 17);
    // Qt keeps and owns this interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(accessible->state().editable);
    // Eleven characters up to and including the break, then seventeen. The selection from 11 to 17
    // is the word "second", with the caret at its end.
    EXPECT_EQ(text->characterCount(), 28);
    EXPECT_EQ(text->cursorPosition(), 17);
    int start = -1, end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(11, 17));

    // Offset 13 is inside the second line, which starts at 11. It is the last line, so no break
    // follows; the first line, asked for below, comes with its "\n".
    EXPECT_EQ(text->textAtOffset(13, QAccessible::LineBoundary, &start, &end), QStringLiteral("second words here"));
    EXPECT_EQ(start, 11);
    EXPECT_EQ(text->textAtOffset(19, QAccessible::WordBoundary, &start, &end), QStringLiteral("words"));
    EXPECT_EQ(text->textAtOffset(3, QAccessible::CharBoundary, &start, &end), QStringLiteral("s"));
    EXPECT_EQ(text->textBeforeOffset(13, QAccessible::LineBoundary, &start, &end), QStringLiteral("first line\n"));
    EXPECT_EQ(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("second words here"));
    // Accessibility points are in screen coordinates, so the viewport's point has to be converted
    // first.
    EXPECT_EQ(text->offsetAtPoint(surface()->mapToGlobal(pointOf(4))), 4);

    // The first argument is the index of the selection; the view has one, number 0.
    text->setSelection(0, 0, 5);
    EXPECT_EQ(box.SelText(), QStringLiteral("first"));
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // Edits made through this interface change the box's own text: "first" becomes "1st", then ">"
    // goes in front of it.
    editable->replaceText(0, 5, QStringLiteral("1st"));
    editable->insertText(0, QStringLiteral(">"));
    EXPECT_EQ(box.Text(), QStringLiteral(">1st line\nsecond words here"));
}

} // namespace
