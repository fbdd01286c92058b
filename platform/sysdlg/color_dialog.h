#pragma once
/* The colour dialog and its record, CHOOSECOLORA. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

typedef struct CHOOSECOLORA CHOOSECOLORA;
typedef CHOOSECOLORA* LPCHOOSECOLORA;

BOOL ChooseColorA(LPCHOOSECOLORA record);

COM_EXTERN_C_END
