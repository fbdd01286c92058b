#pragma once
// The system dialog functions the Show methods call, one per method, each returning what the system
// function returns: nonzero when the user confirmed, zero when the user cancelled or the dialog failed.
//
// The control reaches them through this table, which holds the platform's functions; a test installs a
// table of its own to see the records exactly as a method filled them and to answer them.

#include "platform/sysdlg/commdlg.h"

namespace pendlow {

struct SystemDialogFunctions {
    BOOL (*getOpenFileName)(LPOPENFILENAMEA record);
    BOOL (*getSaveFileName)(LPOPENFILENAMEA record);
    BOOL (*chooseFont)(LPCHOOSEFONTA record);
    BOOL (*chooseColor)(LPCHOOSECOLORA record);
    BOOL (*pageSetupDlg)(LPPAGESETUPDLGA record);
    BOOL (*printDlg)(LPPRINTDLGA record);
};

// The table in use: the platform's functions unless a test installed its own.
const SystemDialogFunctions& systemDialogs();

// Installs `functions` (nullptr puts the platform's back); returns the table installed before. Not owned.
const SystemDialogFunctions* installSystemDialogs(const SystemDialogFunctions* functions);

} // namespace pendlow
