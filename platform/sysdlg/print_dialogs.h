#pragma once
/* The page setup and print dialogs and their records, PAGESETUPDLGA, PRINTDLGA, DEVMODEA, DEVNAMES. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

typedef struct PAGESETUPDLGA PAGESETUPDLGA;
typedef PAGESETUPDLGA* LPPAGESETUPDLGA;
typedef struct PRINTDLGA PRINTDLGA;
typedef PRINTDLGA* LPPRINTDLGA;

BOOL PageSetupDlgA(LPPAGESETUPDLGA record);
BOOL PrintDlgA(LPPRINTDLGA record);

COM_EXTERN_C_END
