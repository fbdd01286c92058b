#pragma once
// ShowPageSetup: the page setup dialog on the platform's defaults. Nothing goes in, nothing is read back;
// the device blocks the dialog hands back are released.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/print_dialogs.h"

namespace pendlow {

PAGESETUPDLGA pageSetupRecord(HWND owner);

Fallible<ShowResult> showPageSetupDialog(const UserControlFields& fields, ControlHost* host);

} // namespace pendlow
