#include "platform/sysdlg/file_dialogs.h"

#include "platform/sysdlg/dialog_thread.h"

// Until the dialog is built it reports zero, as a dialog that could not be shown does.
extern "C" {

BOOL GetOpenFileNameA(LPOPENFILENAMEA) {
    return 0;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA) {
    return 0;
}

} // extern "C"
