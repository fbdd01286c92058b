#pragma once
// The edit messages the editor sends to its rich-text box by window handle, as the system function of
// the same name does. A handle names one live RichTextBox (see RichTextBox::hWnd()); a handle of a box
// that no longer exists, or an unknown message, does nothing and returns 0.

#include <cstdint>

namespace platform {

using WindowHandle = std::int32_t;

constexpr std::int32_t WM_CUT = 0x300;   // cut the selection to the clipboard
constexpr std::int32_t WM_COPY = 0x301;  // copy the selection to the clipboard
constexpr std::int32_t WM_PASTE = 0x302; // paste the clipboard's text over the selection or at the caret
constexpr std::int32_t EM_UNDO = 0xC7;   // undo the last edit

// wParam and *lParam are unused by these four messages (the caller passes 0 and the address of a 0).
// Returns 1 when the message was delivered to a box and handled, 0 otherwise.
std::int32_t SendMessageA(WindowHandle hWnd, std::int32_t wMsg, std::int32_t wParam, std::int32_t* lParam);

} // namespace platform
