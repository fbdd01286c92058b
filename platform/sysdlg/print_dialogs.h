#pragma once
/* The page setup and print dialogs and their records, PAGESETUPDLGA, PRINTDLGA, DEVMODEA, DEVNAMES.
 *
 * DEVMODEA and DEVNAMES hold no pointers, so their images are the same on every build (checked field by
 * field). PAGESETUPDLGA and PRINTDLGA hold handles: on a 32-bit build they have the published layouts,
 * PRINTDLGA byte-packed to 66 bytes; on a 64-bit build the same fields in order with native width. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

/* The device mode: a printer's name and settings. Blocks may be shorter than the whole record (dmSize
 * says how much of it they hold): the fields up to dmDuplex are what the dialogs read and write. */
typedef struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME]; /* UTF-8, NUL-terminated when it fits */
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
} DEVMODEA;
typedef DEVMODEA* LPDEVMODEA;

COM_STATIC_ASSERT(sizeof(DEVMODEA) == 124, "DEVMODEA is 124 bytes");
COM_STATIC_ASSERT(offsetof(DEVMODEA, dmSize) == 36 && offsetof(DEVMODEA, dmFields) == 40 &&
                      offsetof(DEVMODEA, dmOrientation) == 44 && offsetof(DEVMODEA, dmPaperSize) == 46 &&
                      offsetof(DEVMODEA, dmCopies) == 54 && offsetof(DEVMODEA, dmDefaultSource) == 56 &&
                      offsetof(DEVMODEA, dmPrintQuality) == 58 && offsetof(DEVMODEA, dmColor) == 60 &&
                      offsetof(DEVMODEA, dmDuplex) == 62 && offsetof(DEVMODEA, dmFormName) == 70 &&
                      offsetof(DEVMODEA, dmLogPixels) == 102 && offsetof(DEVMODEA, dmDisplayFlags) == 116 &&
                      offsetof(DEVMODEA, dmDisplayFrequency) == 120,
                  "DEVMODEA has the published layout");

/* dmFields */
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000

/* The codes of the settings, shared with the printers' settings (printers.h). */
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2   /* long edge */
#define DMDUP_HORIZONTAL 3 /* short edge */
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMBIN_UPPER 1
#define DMBIN_AUTO 7

/* The device names: three NUL-terminated texts (driver, device, port) after the header, each found at
 * its offset in bytes from the start of the record. */
typedef struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES;
typedef DEVNAMES* LPDEVNAMES;

COM_STATIC_ASSERT(sizeof(DEVNAMES) == 8 && offsetof(DEVNAMES, wDefault) == 6, "DEVNAMES is four WORDs");

#define DN_DEFAULTPRN 0x0001

/* PAGESETUPDLGA.Flags: the units of ptPaperSize and rtMargin (thousandths of an inch unless asked). */
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008

typedef struct PAGESETUPDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  /* in: null for the default printer; out: a new block the caller frees */
    HGLOBAL hDevNames; /* likewise */
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    COMMDLG_HOOKPROC lpfnPageSetupHook;
    COMMDLG_HOOKPROC lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA;
typedef PAGESETUPDLGA* LPPAGESETUPDLGA;

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
#pragma pack(push, 1)
#endif
typedef struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  /* in: the starting printer and settings; out: the chosen ones (maybe a new block) */
    HGLOBAL hDevNames; /* likewise */
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    COMMDLG_HOOKPROC lpfnPrintHook;
    COMMDLG_HOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGA;
#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
#pragma pack(pop)
#endif
typedef PRINTDLGA* LPPRINTDLGA;

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
COM_STATIC_ASSERT(sizeof(PAGESETUPDLGA) == 84, "PAGESETUPDLGA is 84 bytes on a 32-bit build");
COM_STATIC_ASSERT(offsetof(PAGESETUPDLGA, Flags) == 16 && offsetof(PAGESETUPDLGA, ptPaperSize) == 20 &&
                      offsetof(PAGESETUPDLGA, rtMinMargin) == 28 && offsetof(PAGESETUPDLGA, rtMargin) == 44 &&
                      offsetof(PAGESETUPDLGA, hInstance) == 60 &&
                      offsetof(PAGESETUPDLGA, hPageSetupTemplate) == 80,
                  "PAGESETUPDLGA has the published 32-bit layout");
COM_STATIC_ASSERT(sizeof(PRINTDLGA) == 66, "PRINTDLGA is byte-packed to 66 bytes on a 32-bit build");
COM_STATIC_ASSERT(offsetof(PRINTDLGA, hDevMode) == 8 && offsetof(PRINTDLGA, hDevNames) == 12 &&
                      offsetof(PRINTDLGA, Flags) == 20 && offsetof(PRINTDLGA, nCopies) == 32 &&
                      offsetof(PRINTDLGA, hInstance) == 34 && offsetof(PRINTDLGA, hSetupTemplate) == 62,
                  "PRINTDLGA has the published 32-bit layout");
#endif

/* Shows the page setup dialog for the printer of hDevMode/hDevNames (null: the default printer). On OK
 * replaces hDevMode and hDevNames with new blocks describing the choice, fills ptPaperSize and rtMargin
 * (thousandths of an inch) and returns nonzero; the caller frees the blocks (global_memory.h). */
BOOL PageSetupDlgA(LPPAGESETUPDLGA record);

/* Shows the print dialog starting from the printer and settings in hDevMode and hDevNames (either may be
 * null). On OK frees the blocks passed, puts new ones holding the chosen printer and its settings (copies,
 * orientation, duplex, paper size, quality, colour mode and bin; a whole 124-byte DEVMODEA) into the
 * record, and returns nonzero; on cancel or failure leaves the record's blocks as they were and returns
 * zero. Either way the caller frees the blocks the record names afterwards. */
BOOL PrintDlgA(LPPRINTDLGA record);

COM_EXTERN_C_END
