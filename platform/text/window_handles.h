#pragma once
// The table of live rich-text boxes by window handle, which SendMessageA looks messages up in.
// Handles count up from 1 and are never reused, so a handle kept after its box died reaches nothing.

#include "platform/text/send_message.h"

namespace platform {

class RichTextBox;

WindowHandle registerWindowHandle(RichTextBox* box);
void unregisterWindowHandle(WindowHandle handle);
RichTextBox* boxForWindowHandle(WindowHandle handle);

} // namespace platform
