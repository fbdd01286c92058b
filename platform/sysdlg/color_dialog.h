#pragma once
/* The colour dialog and its record, CHOOSECOLORA. On a 32-bit build the record has the published 36-byte
 * layout (checked below); on a 64-bit build the same fields in order with native pointer width. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002

typedef struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; /* 16 entries, read and written back */
    DWORD Flags;
    LPARAM lCustData;
    COMMDLG_HOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA;
typedef CHOOSECOLORA* LPCHOOSECOLORA;

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
COM_STATIC_ASSERT(sizeof(CHOOSECOLORA) == 36, "CHOOSECOLORA is 36 bytes on a 32-bit build");
COM_STATIC_ASSERT(offsetof(CHOOSECOLORA, rgbResult) == 12 && offsetof(CHOOSECOLORA, lpCustColors) == 16 &&
                      offsetof(CHOOSECOLORA, Flags) == 20 && offsetof(CHOOSECOLORA, lpTemplateName) == 32,
                  "CHOOSECOLORA has the published 32-bit layout");
#endif

/* Shows the colour dialog with the 16 custom colours of lpCustColors (a null table: none), starting from
 * rgbResult when Flags holds CC_RGBINIT. On OK writes the chosen colour into rgbResult and the custom
 * colours back into the table, and returns nonzero. */
BOOL ChooseColorA(LPCHOOSECOLORA record);

COM_EXTERN_C_END
