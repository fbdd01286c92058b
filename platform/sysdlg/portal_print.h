#pragma once
// The desktop's own print dialog, reached through the XDG desktop portal's PreparePrint (toolkit side,
// not part of the C interface): the user's own desktop's dialog, with the printers it knows.
//
// The print dialog function asks it for a printer and its settings, nothing more: it prints no document,
// so the portal's Print call, which takes the rendered document and the prepared token, is never made
// here, and the token lapses. What the desktop's dialog offers beyond the seven settings the device
// mode carries (page ranges, print to file, collation, scaling) is not taken back. A choice that is not
// one of the print service's queues (the dialog's "Print to File") cannot be made the current printer:
// the caller tells the user and asks again.

#include "platform/sysdlg/portal_request.h"
#include "platform/sysdlg/print_dialog_request.h"

#include <QVariantMap>

class QWidget;

namespace platform::sysdlg {

struct PortalPrintAnswer {
    PortalOutcome outcome = PortalOutcome::Unavailable;
    PrintSettings settings; // for Chosen
};

// Shows the portal's print dialog opening on `request.start` and waits for the user's answer.
// Unavailable when no portal with a print dialog answers or the call fails; once its dialog has been
// shown, any end but a choice is a cancel.
PortalPrintAnswer askPortalToPrint(const PrintDialogRequest& request, QWidget* owner);

// The portal's print settings and page setup (the desktop toolkit's keys, every value text but the
// page setup's sizes in millimetres) for a printer and its settings, and back. Each setting that is not
// there or not understood keeps the value of `start`.
QVariantMap portalSettings(const PrintSettings& settings);
QVariantMap portalPageSetup(const PrintSettings& settings);
PrintSettings settingsFromPortal(const QVariantMap& settings, const QVariantMap& pageSetup,
                                 const PrintSettings& start);

} // namespace platform::sysdlg
