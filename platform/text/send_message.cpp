/*
 * Keeps one table from integer handles to boxes, and turns a message sent to a handle into a call
 * on the box registered under it.
 */
#include "platform/text/send_message.h"

#include "platform/text/rich_text_box.h"
#include "platform/text/window_handles.h"

#include <QHash>

namespace platform {

namespace {

QHash<WindowHandle, RichTextBox*>& liveBoxes() {
    static QHash<WindowHandle, RichTextBox*> boxes;
    return boxes;
}

} // namespace

WindowHandle registerWindowHandle(RichTextBox* box) {
    // Incremented before use, so the first box gets 1.
    static WindowHandle next = 0;
    const WindowHandle handle = ++next;
    liveBoxes().insert(handle, box);
    return handle;
}

void unregisterWindowHandle(WindowHandle handle) { liveBoxes().remove(handle); }

RichTextBox* boxForWindowHandle(WindowHandle handle) { return liveBoxes().value(handle, nullptr); }

std::int32_t SendMessageA(WindowHandle hWnd, std::int32_t wMsg, std::int32_t wParam, std::int32_t* lParam) {
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    RichTextBox* box = boxForWindowHandle(hWnd);
    // An unregistered handle looks up as null, which skips the call and gives 0.
    return box && box->handleEditMessage(wMsg) ? 1 : 0;
}

} // namespace platform
