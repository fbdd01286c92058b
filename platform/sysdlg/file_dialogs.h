#pragma once
/* The open and save dialogs and their record, OPENFILENAMEA. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

typedef struct OPENFILENAMEA OPENFILENAMEA;
typedef OPENFILENAMEA* LPOPENFILENAMEA;

BOOL GetOpenFileNameA(LPOPENFILENAMEA record);
BOOL GetSaveFileNameA(LPOPENFILENAMEA record);

COM_EXTERN_C_END
