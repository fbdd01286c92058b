#pragma once
// The run time's printer objects as the Show methods use them: Printer, the process's current printer,
// and Printers, the installed ones walked in order. They reach the platform (platform/sysdlg/printers.h)
// through a table that a test can replace, as the dialog functions are reached through theirs.

#include "platform/sysdlg/printers.h"

#include <optional>
#include <string>

namespace pendlow {

struct PrinterFunctions {
    int (*count)(INT* count);
    int (*listText)(INT index, PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length);
    int (*text)(PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length);
    int (*getSetting)(PrinterSetting which, SHORT* value);
    int (*setSetting)(PrinterSetting which, SHORT value);
    int (*select)(INT index);
    int (*deviceContext)(HDC* dc);
};

const PrinterFunctions& printerFunctions();
// Installs `functions` (nullptr puts the platform's back); returns the table installed before. Not owned.
const PrinterFunctions* installPrinterFunctions(const PrinterFunctions* functions);

// A read that either gives its value or the platform's failure code (PRINTER_E_…).
template <class T> struct PrinterRead {
    std::optional<T> value;
    int failure = PRINTER_OK;
};

// The current printer.
PrinterRead<std::string> printerText(PrinterText which);
PrinterRead<SHORT> printerSetting(PrinterSetting which);
bool setPrinterSetting(PrinterSetting which, SHORT value);
HDC printerDeviceContext(); // null when there is no printer

// Printers: how many, the device name of one, and making one current.
INT printersCount();
std::optional<std::string> printersDeviceName(INT index);
bool selectPrinter(INT index);

} // namespace pendlow
