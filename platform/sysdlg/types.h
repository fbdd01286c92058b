#pragma once
/* Base types of the system dialog functions (plain C, C11, that also compiles as C++20). The integer
 * types are the component runtime's; these add the handles and pointers the dialog records carry.
 * Window handles are the platform's window identifiers (platform/text/window_handles.h on the toolkit's
 * side); a null one means "no owner". */

#include "platform/com/com_types.h"

COM_EXTERN_C_BEGIN

typedef uintptr_t HWND;
typedef void* HGLOBAL;  /* a movable memory block, see global_memory.h */
typedef void* HDC;      /* a device context: a printer's, see printers.h */
typedef void* HINSTANCE;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF; /* 0x00BBGGRR */
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef size_t SIZE_T;

typedef struct POINT {
    LONG x;
    LONG y;
} POINT;

typedef struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

COM_STATIC_ASSERT(sizeof(POINT) == 8 && sizeof(RECT) == 16, "POINT and RECT hold 32-bit coordinates");

/* The hook procedures the records can name. The dialogs here call none of them; the fields exist so that
 * the records keep their layout. */
typedef uintptr_t (*COMMDLG_HOOKPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

COM_EXTERN_C_END
