#pragma once
// The desktop's own file chooser, reached through the XDG desktop portal on the session bus (toolkit
// side, not part of the C interface). Every current desktop and every sandbox offers one; it is the
// user's own chooser, with their places and settings.
//
// The record's title, filters and current filter, multiple selection, starting folder and name go to
// the portal; paths travel as bytes, so that any name round-trips. What the portal cannot do inside its
// dialog (refusing a choice too long for the buffer, or a file that does not exist) the caller does
// after it returns, telling the user and asking again.
//
#include "platform/sysdlg/file_choice.h"
#include "platform/sysdlg/portal_request.h"

#include <vector>

class QWidget;

namespace platform::sysdlg {

struct PortalAnswer {
    PortalOutcome outcome = PortalOutcome::Unavailable;
    FileChoice choice; // for Chosen
};

// False when the settings ask for our own open and save dialogs (portal_request.h).
bool portalAllowed();

// Shows the portal's open or save dialog for `record` and waits for the user's answer. Unavailable
// when there is no session bus, no portal answers on it, or the call fails: the caller shows its own.
// Once the portal's dialog has been shown, any end but a choice is a cancel.
PortalAnswer askPortal(FileDialogKind kind, const OPENFILENAMEA& record, QWidget* owner);

// A filter's pattern as the portal's case-sensitive globs take it, letters in both cases ("*.txt" is
// "*.[tT][xX][tT]").
std::string caseFreeGlob(const std::string& pattern);

// The bytes of a local file URI's path; nothing for another kind of URI.
std::optional<std::string> pathOfFileUri(const std::string& uri);

} // namespace platform::sysdlg
