#pragma once
/* The printers of the system's print service: the process's current printer and the list of all.
 *
 * The list is the print service's queues, in the order it gives them. The current printer starts as the
 * service's default queue (the first one when there is no default) the first time it is asked for, and
 * stays until PrinterSelect replaces it; its settings live in the process and travel with every job
 * printed through it. The list, the current printer's texts, its settings and its context are read
 * from the print service without a display; changing a setting needs the toolkit. Texts are UTF-8. Every function returns PRINTER_OK or a failure code, writing its
 * out-parameters only on success. Call them on the user-interface thread. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

#define PRINTER_OK 0
#define PRINTER_E_NONE 1        /* no printer is installed */
#define PRINTER_E_INDEX 2       /* no printer at that place in the list */
#define PRINTER_E_REFUSED 3     /* the printer does not take that value for the setting */
#define PRINTER_E_ARGUMENT 4    /* an unknown setting or text, or a null out-parameter */
#define PRINTER_E_TOOLKIT 5     /* the process has no toolkit application to print with */

/* The texts of a printer. */
typedef enum PrinterText {
    PRINTER_DEVICE_NAME = 0, /* the queue's name */
    PRINTER_DRIVER_NAME = 1, /* its make and model */
    PRINTER_PORT = 2         /* the address of its device */
} PrinterText;

/* The settings of the current printer, with the device mode's codes (print_dialogs.h). */
typedef enum PrinterSetting {
    PRINTER_COPIES = 0,
    PRINTER_DUPLEX = 1,        /* DMDUP_ */
    PRINTER_ORIENTATION = 2,   /* DMORIENT_ */
    PRINTER_PAPER_SIZE = 3,    /* DMPAPER_ */
    PRINTER_PRINT_QUALITY = 4, /* DMRES_, or dots per inch */
    PRINTER_COLOR_MODE = 5,    /* DMCOLOR_ */
    PRINTER_PAPER_BIN = 6      /* DMBIN_ */
} PrinterSetting;

/* The list of printers. */
int PrintersCount(INT* count);
/* A text of the printer at `index` (from 0): up to `size` bytes with its NUL are written into `buffer`
 * (cut when it does not fit), and *length receives the text's full length without the NUL. */
int PrintersGetText(INT index, PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length);

/* The current printer. */
int PrinterGetText(PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length);
int PrinterGetSetting(PrinterSetting which, SHORT* value);
int PrinterSetSetting(PrinterSetting which, SHORT value);
/* Makes the printer at `index` the current one, with that printer's own default settings. */
int PrinterSelect(INT index);
/* The current printer's device context, which the font dialog takes for its fonts (CHOOSEFONTA.hDC). It
 * stays valid for the process; a newly selected printer has a new one. */
int PrinterGetDC(HDC* dc);

COM_EXTERN_C_END
