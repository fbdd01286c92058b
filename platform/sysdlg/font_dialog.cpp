#include "platform/sysdlg/font_dialog.h"

#include "platform/sysdlg/dialog_thread.h"

// Until the dialog is built it reports zero, as a dialog that could not be shown does.
extern "C" {

BOOL ChooseFontA(LPCHOOSEFONTA) {
    return 0;
}

} // extern "C"
