#include "platform/sysdlg/print_dialogs.h"

#include "platform/sysdlg/dialog_thread.h"

// Until the dialog is built it reports zero, as a dialog that could not be shown does.
extern "C" {

BOOL PageSetupDlgA(LPPAGESETUPDLGA) {
    return 0;
}

BOOL PrintDlgA(LPPRINTDLGA) {
    return 0;
}

} // extern "C"
