#include "dialogctl/page_setup_dialog.h"

#include "dialogctl/system_dialog_call.h"
#include "dialogctl/system_dialogs.h"

#include "platform/sysdlg/global_memory.h"

namespace pendlow {

PAGESETUPDLGA pageSetupRecord(HWND owner) {
    // No text member holds a string (no template), so the single-byte copy is the record itself.
    PAGESETUPDLGA record{};
    record.lStructSize = sizeof(PAGESETUPDLGA);
    record.hwndOwner = owner;
    return record;
}

Fallible<ShowResult> showPageSetupDialog(const UserControlFields& fields, ControlHost* host) {
    PAGESETUPDLGA record = pageSetupRecord(dialogOwner(host));
    const BOOL confirmed = systemDialogs().pageSetupDlg(&record);
    // The dialog allocated these because the record passed none; nobody else will free them.
    GlobalFree(record.hDevMode);
    GlobalFree(record.hDevNames);
    return runShowMethod(
        fields.CancelError, [confirmed] { return confirmed; }, [] { return Fallible<ShowResult>(ShowResult{}); });
}

} // namespace pendlow
