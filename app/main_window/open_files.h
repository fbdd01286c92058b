#pragma once
// "&Open File" (the Click of Command5): the user picks a text file in the open dialog that the window's
// dialog control `cm` shows, and the file is loaded into the editor Form2, which is then shown; an editor
// left without text is hidden again and the user told " No Text Found".
//
// `cm` is reached only late bound, through IDispatch by its published identifiers. Every step but the
// first goes on past a failure of the one before it. Two things differ from loading whatever cFileName
// holds: a dialog that was cancelled loads nothing (a confirmed dialog replaces the cFileName collection
// object, a cancelled one leaves the same object), so the user's text in the editor is never replaced
// by a file chosen in an earlier dialog; and without the control the user is told why it is missing and
// how to register it.

#include <QStringList>

class QWidget;

namespace vostrel {

class DialogControlHost;

// The dispatch identifiers of `cm` this handler uses.
namespace cmMembers {
constexpr int DialogTitle = 0x6803000A;
constexpr int Filter = 0x68030008;
constexpr int ShowOpen = 0x60030013;
constexpr int cFileName = 0x40030000;
} // namespace cmMembers

void openTextFiles(DialogControlHost& cm, QWidget* window);

// The files named on the command line (`vostrel FILE...`), each loaded into the editor in turn as the
// dialog's choice is, then the editor shown, or " No Text Found" when it was left without text.
void openTextFiles(const QStringList& paths, QWidget* window);

} // namespace vostrel
