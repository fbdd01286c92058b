#pragma once
// The process's current printer on the toolkit side (not part of the C interface): what the printer
// functions of printers.h keep, and what the font and print dialogs and a print job reach.

#include "platform/sysdlg/print_dialog_request.h"
#include "platform/sysdlg/printers.h"

#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace platform::sysdlg {

// The current printer, made on first use from the print service's default queue; nullptr when no
// printer is installed or the process has no toolkit application. Jobs printed on it carry its settings.
QPrinter* currentPrinter();

// The current printer's name and seven settings; false when there is none.
bool currentSettings(PrintSettings& out);

// Makes the queue `name` current with its own defaults; false when the service has no such queue.
bool selectPrinter(const std::string& name);

// Sets one setting of the current printer; PRINTER_OK or why the printer refused it.
int applySetting(PrinterSetting which, SHORT value);

// The queues of the print service, in its order.
std::vector<std::string> printerNames();

// A queue's own default settings, and its device names (make and model, queue, device address).
std::optional<PrintSettings> defaultSettings(const std::string& name);
DeviceNames deviceNamesOf(const std::string& name);

// The settings a toolkit printer holds, and the other way round (each setting it refuses is left).
PrintSettings settingsOf(const QPrinter& printer);
void configure(QPrinter& printer, const PrintSettings& settings);

// The fonts of the printer whose device context `dc` is (from PrinterGetDC), as its driver description
// lists them; empty for a null or unknown context, or a printer without fonts of its own.
std::vector<std::string> printerFonts(HDC dc);

} // namespace platform::sysdlg
