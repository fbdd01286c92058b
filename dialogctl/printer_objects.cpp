/*
 * Turns the status codes and out-parameters of the printer function table into C++ values. The
 * wrappers look the table up through printerFunctions() on each call, so a newly installed table
 * takes effect with the next one. Text reads share readText, which sizes the buffer. printerText
 * and printerSetting keep the failure code, while the other wrappers reduce a failure to none,
 * null, 0 or false.
 */
#include "dialogctl/printer_objects.h"

#include <vector>

namespace pendlow {

namespace {

constexpr PrinterFunctions platformPrinters{
    PrintersCount, PrintersGetText, PrinterGetText, PrinterGetSetting,
    PrinterSetSetting, PrinterSelect, PrinterGetDC,
};

const PrinterFunctions* installed = &platformPrinters;

// Reads a text of any length: asks once with a small buffer, again with room for all of it.
template <class Read> PrinterRead<std::string> readText(Read read) {
    std::vector<CHAR> buffer(64);
    SIZE_T length = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int failed = read(buffer.data(), buffer.size(), &length))
            return {std::nullopt, failed};
        // Strictly less, so one byte beyond the text is left over: a text of 63 bytes fits the
        // first buffer of 64, while one of 64 bytes needs the second read with 65.
        if (length < buffer.size())
            return {std::string(buffer.data(), length), PRINTER_OK};
        buffer.resize(length + 1);
    }
    return {std::nullopt, PRINTER_E_ARGUMENT}; // the text grew between the two reads
}

} // namespace

const PrinterFunctions& printerFunctions() {
    return *installed;
}

const PrinterFunctions* installPrinterFunctions(const PrinterFunctions* functions) {
    const PrinterFunctions* before = installed;
    installed = functions ? functions : &platformPrinters;
    return before;
}

PrinterRead<std::string> printerText(PrinterText which) {
    return readText([which](CHAR* buffer, SIZE_T size, SIZE_T* length) {
        return printerFunctions().text(which, buffer, size, length);
    });
}

PrinterRead<SHORT> printerSetting(PrinterSetting which) {
    SHORT value = 0;
    if (const int failed = printerFunctions().getSetting(which, &value))
        return {std::nullopt, failed};
    return {value, PRINTER_OK};
}

bool setPrinterSetting(PrinterSetting which, SHORT value) {
    return printerFunctions().setSetting(which, value) == PRINTER_OK;
}

HDC printerDeviceContext() {
    HDC dc = nullptr;
    return printerFunctions().deviceContext(&dc) == PRINTER_OK ? dc : nullptr;
}

INT printersCount() {
    INT count = 0;
    // A failed count gives 0, so a walk over the printers then takes no steps.
    return printerFunctions().count(&count) == PRINTER_OK ? count : 0;
}

std::optional<std::string> printersDeviceName(INT index) {
    // Keeps only the value: whatever the reason a read failed, the caller sees none.
    return readText([index](CHAR* buffer, SIZE_T size, SIZE_T* length) {
               return printerFunctions().listText(index, PRINTER_DEVICE_NAME, buffer, size, length);
           })
        .value;
}

bool selectPrinter(INT index) {
    return printerFunctions().select(index) == PRINTER_OK;
}

} // namespace pendlow
