#pragma once
// The forms run time's MouseMove and KeyPress events for any control. MouseMove is raised on every move
// of the pointer over the control, button pressed or not (for a list, over its items too); KeyPress with
// the key's character code (27 for Escape, 13 for Enter, ...) for keys that have one.

#include <QWidget>

#include <functional>

namespace platform {

void onMouseMove(QWidget* control, std::function<void()> handler);
void onKeyPress(QWidget* control, std::function<void(int keyAscii)> handler);

// The character code a key press carries, 0 for keys that have none (arrows, function keys).
int keyAscii(int qtKey, const QString& text);

} // namespace platform
