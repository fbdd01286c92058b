// The four edit messages reach the box through its window handle (the in-process offscreen clipboard).
#include "platform/text/rich_text_box.h"
#include "platform/text/send_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include "platform/text/rich_text_view.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Sends edit messages to a RichTextBox through SendMessageA and checks the box's text and the
// clipboard afterwards. The tests set a selection directly on the editor with select, then send
// the message by the box's handle, so the handle lookup is exercised each time. The clipboard is
// shared by the tests, so a test that pastes first puts its own content there.
std::int32_t send(const RichTextBox& box, std::int32_t message) {
    std::int32_t zero = 0;
    return SendMessageA(box.hWnd(), message, 0, &zero);
}

void select(RichTextBox& box, int from, int to) {
    box.editor()->setSelection(from, to);
}

TEST(EditMessages, CutCopyPasteAndUndoThroughTheHandle) {
    RichTextBox box;
    box.setText(QStringLiteral("alpha beta"));
    // Emptied first, so that "alpha" can only have come from the copy.
    QGuiApplication::clipboard()->clear();

    select(box, 0, 5);
    EXPECT_EQ(send(box, WM_COPY), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
    EXPECT_EQ(box.Text(), QStringLiteral("alpha beta"));

    select(box, 5, 10);
    EXPECT_EQ(send(box, WM_CUT), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" beta"));
    EXPECT_EQ(box.Text(), QStringLiteral("alpha"));

    // An empty selection at 0 makes the paste a pure insertion in front of "alpha".
    select(box, 0, 0);
    EXPECT_EQ(send(box, WM_PASTE), 1);
    EXPECT_EQ(box.Text(), QStringLiteral(" betaalpha"));

    // The first undo takes back the paste and the second the cut. The copy left no step of its
    // own.
    EXPECT_EQ(send(box, EM_UNDO), 1);
    EXPECT_EQ(box.Text(), QStringLiteral("alpha"));
    EXPECT_EQ(send(box, EM_UNDO), 1);
    EXPECT_EQ(box.Text(), QStringLiteral("alpha beta"));
}

TEST(EditMessages, PasteReplacesTheSelection) {
    RichTextBox box;
    box.setText(QStringLiteral("one two"));
    QGuiApplication::clipboard()->setText(QStringLiteral("2"));
    // Positions 4 to 7 cover "two".
    select(box, 4, 7);
    send(box, WM_PASTE);
    EXPECT_EQ(box.Text(), QStringLiteral("one 2"));
}

TEST(EditMessages, EachHandleReachesOnlyItsOwnLiveBox) {
    RichTextBox first;
    auto second = std::make_unique<RichTextBox>();
    EXPECT_NE(first.hWnd(), second->hWnd());
    first.setText(QStringLiteral("first"));
    second->setText(QStringLiteral("second"));
    select(*second, 0, 6);
    // Kept aside because the box is destroyed before the handle is tried again.
    const WindowHandle stale = second->hWnd();
    send(*second, WM_CUT);
    EXPECT_EQ(first.Text(), QStringLiteral("first"));
    EXPECT_EQ(second->Text(), QString());

    second.reset();
    std::int32_t zero = 0;
    // A handle whose box is gone yields 0 and does not reach the other box.
    EXPECT_EQ(SendMessageA(stale, WM_PASTE, 0, &zero), 0);
    EXPECT_EQ(RichTextBox().hWnd() == stale, false) << "handles are never reused";
    EXPECT_EQ(SendMessageA(first.hWnd(), 0x0C /* WM_SETTEXT: not one of ours */, 0, &zero), 0);
    EXPECT_EQ(first.Text(), QStringLiteral("first"));
}

} // namespace
