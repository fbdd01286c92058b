#pragma once
/* The font dialog and its records, CHOOSEFONTA and LOGFONTA. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

typedef struct CHOOSEFONTA CHOOSEFONTA;
typedef CHOOSEFONTA* LPCHOOSEFONTA;

BOOL ChooseFontA(LPCHOOSEFONTA record);

COM_EXTERN_C_END
