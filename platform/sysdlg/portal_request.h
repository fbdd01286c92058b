#pragma once
// One request to the XDG desktop portal on the session bus and its answer (toolkit side, not part of
// the C interface): what the portal's file chooser and print dialog have in common. A request is a
// method call that returns at once with the path of a request object; the user's answer comes later,
// as that object's Response signal, to the caller's connection only.
//
// VOSTREL_OWN_DIALOGS set to anything but "" or "0" keeps to our own dialogs, every one of them;
// VOSTREL_OWN_FILE_DIALOGS the same for the open and save dialogs alone.

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace platform::sysdlg {

enum class PortalOutcome { Chosen, Cancelled, Unavailable };

enum class DialogFamily { Files, Printing };

// False when the settings ask for our own dialogs of that family.
bool portalAllowed(DialogFamily family);

struct PortalReply {
    uint code = 2; // 0 the user chose, 1 cancelled, 2 the dialog ended otherwise
    QVariantMap results;
};

// Calls `method` of the portal's `interface` with `arguments` and then `options` (with a handle token
// of its own added), and waits for the answer, keeping the user out of the program's windows meanwhile.
// Nothing when there is no session bus, no portal answers on it, or it has no such method: the caller
// shows its own dialog.
std::optional<PortalReply> requestPortal(const QString& interface, const QString& method,
                                         const QVariantList& arguments, QVariantMap options);

// The window the portal's dialog is to be modal to, in the portal's form ("x11:XID"); empty for none or
// another window system.
QString portalParent(QWidget* owner);

} // namespace platform::sysdlg
