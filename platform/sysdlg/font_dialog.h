#pragma once
/* The font dialog and its records, CHOOSEFONTA and LOGFONTA.
 *
 * LOGFONTA holds no pointer, so its image is the same on every build: 60 bytes, checked field by field.
 * CHOOSEFONTA holds pointers: on a 32-bit build it has the published 60-byte layout (checked below), on
 * a 64-bit build the same fields in the same order with native pointer width. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

#define LF_FACESIZE 32

typedef struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; /* 400 regular, 700 bold */
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE]; /* UTF-8, NUL-terminated */
} LOGFONTA;
typedef LOGFONTA* LPLOGFONTA;

COM_STATIC_ASSERT(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");
COM_STATIC_ASSERT(offsetof(LOGFONTA, lfWeight) == 16 && offsetof(LOGFONTA, lfItalic) == 20 &&
                      offsetof(LOGFONTA, lfStrikeOut) == 22 && offsetof(LOGFONTA, lfCharSet) == 23 &&
                      offsetof(LOGFONTA, lfPitchAndFamily) == 27 && offsetof(LOGFONTA, lfFaceName) == 28,
                  "LOGFONTA has the published layout");

#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define FF_ROMAN 0x10

/* Flags of CHOOSEFONTA. */
#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080 /* lpszStyle receives the chosen face's style name (LF_FACESIZE bytes) */
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define CF_FORCEFONTEXIST 0x00010000

/* nFontType */
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000
#define PRINTER_FONTTYPE 0x4000

typedef struct CHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC; /* the printer whose fonts CF_PRINTERFONTS lists (printers.h) */
    LPLOGFONTA lpLogFont;
    INT iPointSize; /* tenths of a point */
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    COMMDLG_HOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    WORD alignment;
    INT nSizeMin; /* points */
    INT nSizeMax;
} CHOOSEFONTA;
typedef CHOOSEFONTA* LPCHOOSEFONTA;

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
COM_STATIC_ASSERT(sizeof(CHOOSEFONTA) == 60, "CHOOSEFONTA is 60 bytes on a 32-bit build");
COM_STATIC_ASSERT(offsetof(CHOOSEFONTA, lpLogFont) == 12 && offsetof(CHOOSEFONTA, iPointSize) == 16 &&
                      offsetof(CHOOSEFONTA, Flags) == 20 && offsetof(CHOOSEFONTA, rgbColors) == 24 &&
                      offsetof(CHOOSEFONTA, lpszStyle) == 44 && offsetof(CHOOSEFONTA, nFontType) == 48 &&
                      offsetof(CHOOSEFONTA, nSizeMin) == 52 && offsetof(CHOOSEFONTA, nSizeMax) == 56,
                  "CHOOSEFONTA has the published 32-bit layout");
#endif

/* Shows the font dialog starting from *lpLogFont (with CF_INITTOLOGFONTSTRUCT) and iPointSize, offering
 * the screen fonts and (with CF_PRINTERFONTS) those of the printer hDC names; with CF_LIMITSIZE only sizes
 * nSizeMin..nSizeMax, in half points. On OK writes the chosen font into *lpLogFont (lfHeight the negative
 * character height in pixels at 96 per inch; lfWeight, lfItalic the chosen face's; lfWidth its average
 * character width for a face narrower or wider than normal, else 0), iPointSize, rgbColors, nFontType
 * and, with CF_USESTYLE, the face's style name in lpszStyle, and returns nonzero. */
BOOL ChooseFontA(LPCHOOSEFONTA record);

COM_EXTERN_C_END
