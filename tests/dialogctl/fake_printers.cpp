/*
 * Stands in for the print service by answering the control's printer functions from the fields of
 * the live FakePrinters. The table's entries are plain function pointers that carry no context, so
 * they find that object through a static pointer. The pointer must therefore be set before the
 * table is installed and cleared only after the earlier table is back, and only one object may be
 * live at a time.
 */
#include "fake_printers.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

FakePrinters* FakePrinters::active = nullptr;

namespace {

// Cuts the text to fit but reports its full length, so a caller can see the cut: "Office" into 4
// bytes gives "Off" and length 6. With size 0 the buffer is not touched, which allows asking for
// the length alone.
int copy(const std::string& text, CHAR* buffer, SIZE_T size, SIZE_T* length) {
    if (size) {
        const SIZE_T n = std::min<SIZE_T>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    *length = text.size();
    return PRINTER_OK;
}

const std::string& textOf(const FakePrinter& p, PrinterText which) {
    return which == PRINTER_DEVICE_NAME ? p.device : which == PRINTER_DRIVER_NAME ? p.driver : p.port;
}

constexpr pendlow::PrinterFunctions fakeFunctions{
    [](INT* count) {
        *count = INT(FakePrinters::active->printers.size());
        return PRINTER_OK;
    },
    [](INT index, PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length) {
        auto& f = *FakePrinters::active;
        if (index < 0 || std::size_t(index) >= f.printers.size())
            return PRINTER_E_INDEX;
        return copy(textOf(f.printers[std::size_t(index)], which), buffer, size, length);
    },
    [](PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length) {
        auto& f = *FakePrinters::active;
        if (!f.current)
            return PRINTER_E_NONE;
        return copy(textOf(f.printers[*f.current], which), buffer, size, length);
    },
    [](PrinterSetting which, SHORT* value) {
        auto& f = *FakePrinters::active;
        if (!f.current)
            return PRINTER_E_NONE;
        if (f.failingReads.count(which))
            return PRINTER_E_REFUSED;
        *value = f.settings[which];
        return PRINTER_OK;
    },
    [](PrinterSetting which, SHORT value) {
        auto& f = *FakePrinters::active;
        if (!f.current)
            return PRINTER_E_NONE;
        // Logged before the refusal is looked up, so the log also holds assignments that did not
        // take effect.
        f.log.push_back("set " + std::to_string(int(which)) + "=" + std::to_string(value));
        if (f.refused.count(which))
            return PRINTER_E_REFUSED;
        f.settings[which] = value;
        return PRINTER_OK;
    },
    [](INT index) {
        auto& f = *FakePrinters::active;
        if (index < 0 || std::size_t(index) >= f.printers.size())
            return PRINTER_E_INDEX;
        // The settings are held once for all printers, so selecting another one leaves them as
        // they were.
        f.current = std::size_t(index);
        f.log.push_back("select " + std::to_string(index));
        return PRINTER_OK;
    },
    [](HDC* dc) {
        auto& f = *FakePrinters::active;
        if (!f.current)
            return PRINTER_E_NONE;
        *dc = reinterpret_cast<HDC>(std::uintptr_t(0x1000 + *f.current));
        return PRINTER_OK;
    },
};

} // namespace

FakePrinters::FakePrinters(std::vector<FakePrinter> list, std::optional<std::size_t> now)
    : printers(std::move(list)), current(now) {
    // The current index defaults to 0, which would point past the end of an empty list.
    if (printers.empty())
        current.reset();
    settings = {{PRINTER_COPIES, 1},       {PRINTER_DUPLEX, 1},        {PRINTER_ORIENTATION, 1},
                {PRINTER_PAPER_SIZE, 9},   {PRINTER_PRINT_QUALITY, 600}, {PRINTER_COLOR_MODE, 2},
                {PRINTER_PAPER_BIN, 7}};
    active = this;
    m_previous = pendlow::installPrinterFunctions(&fakeFunctions);
}

FakePrinters::~FakePrinters() {
    pendlow::installPrinterFunctions(m_previous);
    active = nullptr;
}

} // namespace testing_support
