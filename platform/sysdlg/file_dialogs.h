#pragma once
/* The open and save dialogs and their record, OPENFILENAMEA.
 *
 * The record's fields in their published order. On a 32-bit build it is the published 76-byte layout
 * (checked below); on a 64-bit build the same fields in the same order with native pointers, and
 * lStructSize is then the record's own size.
 *
 * What the dialogs read:
 *   hwndOwner        the window the dialog is modal to (0: none; the dialog is centred on the screen and
 *                    still blocks the calling thread). A handle that names no live window counts as 0.
 *   lpstrFilter      pairs of NUL-terminated strings, a description as shown and its patterns (several
 *                    separated by ";", kept as written, spaces included), the list ended by an empty
 *                    string; NULL or an empty list for no filter.
 *   nFilterIndex     the pair shown first, from 1; 0 or one past the last shows the first.
 *   lpstrFile        on the way in the default name (text up to its first NUL); on the way out the answer.
 *   nMaxFile         the buffer's length in CHARACTERS (UTF-16 code units of the text it holds). The
 *                    buffer holds the text in UTF-8 and has room for 3 bytes per character (no code unit
 *                    takes more), 3 * nMaxFile bytes in all. An answer whose characters, its NULs
 *                    included, do not fit nMaxFile is refused in the dialog, which says so and stays
 *                    open; nothing is ever written past 3 * nMaxFile bytes.
 *   lpstrFileTitle, nMaxFileTitle  the same for the bare name; written when not NULL.
 *   lpstrInitialDir  the folder shown first (NULL or empty: the current folder).
 *   lpstrTitle       the dialog's title (NULL or empty: "Open" or "Save As").
 *   Flags            OFN_ values below.
 *   lStructSize      sizeof(OPENFILENAMEA); a record of another size shows no dialog (zero).
 * The other fields are carried and not read.
 *
 * The answer in lpstrFile, UTF-8 (a name that is not valid UTF-8 keeps its bytes):
 *   one file: its full path, then NUL, and with OFN_ALLOWMULTISELECT one more NUL that ends the list
 *   (the rest of the buffer is left as it was);
 *   several files (OFN_ALLOWMULTISELECT with OFN_EXPLORER, more than one chosen): the folder, NUL, each
 *   name followed by NUL, then one more NUL. */

#include "platform/sysdlg/types.h"

#include <stddef.h>

COM_EXTERN_C_BEGIN

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

typedef uintptr_t (*LPOFNHOOKPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

typedef struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAMEA;
typedef OPENFILENAMEA* LPOPENFILENAMEA;

#if UINTPTR_MAX == 0xFFFFFFFFu
COM_STATIC_ASSERT(sizeof(OPENFILENAMEA) == 76, "OPENFILENAMEA is 76 bytes");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, hwndOwner) == 4, "hwndOwner at 4");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpstrFilter) == 12, "lpstrFilter at 12");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, nFilterIndex) == 24, "nFilterIndex at 24");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpstrFile) == 28, "lpstrFile at 28");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, nMaxFile) == 32, "nMaxFile at 32");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, nMaxFileTitle) == 40, "nMaxFileTitle at 40");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpstrTitle) == 48, "lpstrTitle at 48");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, Flags) == 52, "Flags at 52");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, nFileOffset) == 56, "nFileOffset at 56");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, nFileExtension) == 58, "nFileExtension at 58");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpstrDefExt) == 60, "lpstrDefExt at 60");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lCustData) == 64, "lCustData at 64");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpfnHook) == 68, "lpfnHook at 68");
COM_STATIC_ASSERT(offsetof(OPENFILENAMEA, lpTemplateName) == 72, "lpTemplateName at 72");
#endif

/* Each shows its dialog modally on the calling thread and returns nonzero when the user chose, zero when
 * the user cancelled or the dialog could not be shown (a NULL or wrongly sized record, no file buffer, no
 * display, a thread other than the toolkit application's). */
BOOL GetOpenFileNameA(LPOPENFILENAMEA record);
BOOL GetSaveFileNameA(LPOPENFILENAMEA record);

COM_EXTERN_C_END
