#include "dialogctl/printer_dialog.h"

#include "dialogctl/movable_block.h"
#include "dialogctl/printer_objects.h"
#include "dialogctl/system_dialog_call.h"
#include "dialogctl/system_dialogs.h"

#include "platform/core/path_codec.h"

#include <algorithm>
#include <cstring>

namespace pendlow {

namespace {

constexpr std::int32_t printerErrorNumber = 484;

RuntimeError printerError(int failure) {
    if (failure == PRINTER_E_NONE)
        return raisedError(printerErrorNumber, u"There is no printer installed.");
    return raisedError(printerErrorNumber, u"Problem getting printer information from the system. Make sure "
                                           u"the printer is set up correctly.");
}

// The cut of a UTF-8 text to at most `limit` bytes that ends on a character boundary.
std::size_t cutLength(const std::string& text, std::size_t limit) {
    std::size_t n = std::min(text.size(), limit);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// What the returned blocks say, read within their bounds before they are freed.
struct Returned {
    std::optional<DEVMODEA> mode; // none: no block, a block too short for the fields read, or no NUL in
                                  // its name
    std::optional<std::string> fullName; // the device name in the device-names block, if readable
};

constexpr std::size_t fieldsReadEnd = offsetof(DEVMODEA, dmDuplex) + sizeof(SHORT);

Returned readReturned(const PRINTDLGA& record) {
    Returned out;
    DEVMODEA mode{};
    if (GlobalSize(record.hDevMode) >= fieldsReadEnd && copyOut(record.hDevMode, &mode, deviceModeSize) &&
        std::memchr(mode.dmDeviceName, 0, CCHDEVICENAME))
        out.mode = mode;
    const std::size_t size = GlobalSize(record.hDevNames);
    std::vector<BYTE> names(size);
    if (size > sizeof(DEVNAMES) && copyOut(record.hDevNames, names.data(), size)) {
        DEVNAMES header;
        std::memcpy(&header, names.data(), sizeof header);
        if (header.wDeviceOffset >= sizeof(DEVNAMES) && header.wDeviceOffset < size) {
            const char* text = reinterpret_cast<const char*>(names.data()) + header.wDeviceOffset;
            const std::size_t room = size - header.wDeviceOffset;
            if (const void* end = std::memchr(text, 0, room))
                out.fullName = std::string(text, static_cast<const char*>(end));
        }
    }
    return out;
}

// Walks Printers from first to last, making current every one whose upper-cased name is `wanted`; the
// last match stays. True when one matched.
bool makeCurrentByName(const std::string& wanted) {
    bool matched = false;
    const INT count = printersCount();
    for (INT i = 0; i < count; ++i) {
        const std::optional<std::string> name = printersDeviceName(i);
        if (name && upperCased(*name) == wanted && selectPrinter(i))
            matched = true;
    }
    return matched;
}

void applyChoice(const DEVMODEA& mode, const std::optional<std::string>& fullName) {
    const std::string chosen = upperCased(reinterpret_cast<const char*>(mode.dmDeviceName));
    const std::string current = upperCased(printerText(PRINTER_DEVICE_NAME).value.value_or(""));
    if (current != chosen && !makeCurrentByName(chosen) && fullName) {
        // A name longer than 31 bytes arrives cut in the device mode and matches no printer; the device
        // names carry it whole, so the settings go to the printer the user chose.
        const std::string whole = upperCased(*fullName);
        if (whole != chosen && whole != current)
            makeCurrentByName(whole);
    }
    // Each on its own: a setting the printer refuses is skipped and the next one is set.
    setPrinterSetting(PRINTER_COPIES, mode.dmCopies);
    setPrinterSetting(PRINTER_DUPLEX, mode.dmDuplex);
    setPrinterSetting(PRINTER_ORIENTATION, mode.dmOrientation);
    setPrinterSetting(PRINTER_PAPER_SIZE, mode.dmPaperSize);
    setPrinterSetting(PRINTER_PRINT_QUALITY, mode.dmPrintQuality);
    setPrinterSetting(PRINTER_COLOR_MODE, mode.dmColor);
    setPrinterSetting(PRINTER_PAPER_BIN, mode.dmDefaultSource);
}

} // namespace

std::string upperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

DeviceModeImage deviceModeImage(const std::string& deviceName, SHORT orientation, SHORT duplex) {
    DEVMODEA mode{};
    std::memcpy(mode.dmDeviceName, deviceName.data(), cutLength(deviceName, CCHDEVICENAME - 1));
    mode.dmSize = WORD(deviceModeSize);
    mode.dmDriverExtra = 0;
    mode.dmFields = DM_ORIENTATION | DM_DUPLEX;
    mode.dmOrientation = orientation;
    mode.dmDuplex = duplex;
    DeviceModeImage image;
    std::memcpy(image.data(), &mode, deviceModeSize);
    return image;
}

std::optional<std::vector<BYTE>> deviceNamesImage(const std::string& driver, const std::string& device,
                                                  const std::string& port) {
    const std::size_t needed = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
    if (needed > 0xFFFF)
        return std::nullopt;
    std::vector<BYTE> image(std::max(needed, deviceNamesSize), 0);
    DEVNAMES header{};
    header.wDriverOffset = WORD(sizeof(DEVNAMES));
    header.wDeviceOffset = WORD(header.wDriverOffset + driver.size() + 1);
    header.wOutputOffset = WORD(header.wDeviceOffset + device.size() + 1);
    header.wDefault = 0;
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + header.wDriverOffset, driver.data(), driver.size());
    std::memcpy(image.data() + header.wDeviceOffset, device.data(), device.size());
    std::memcpy(image.data() + header.wOutputOffset, port.data(), port.size());
    return image;
}

Fallible<ShowResult> showPrinterDialog(const UserControlFields& fields, ControlHost* host) {
    // No text member holds a string (no templates), so the single-byte copy is the record itself.
    PRINTDLGA record{};
    record.lStructSize = sizeof(PRINTDLGA);
    record.hwndOwner = dialogOwner(host);

    // These three reads ignore their errors: a field that cannot be read stays 0.
    const DeviceModeImage mode =
        deviceModeImage(printerText(PRINTER_DEVICE_NAME).value.value_or(""),
                        printerSetting(PRINTER_ORIENTATION).value.value_or(0),
                        printerSetting(PRINTER_DUPLEX).value.value_or(0));
    record.hDevMode = MovableBlock(mode.data(), mode.size()).release();

    // These do not: without a printer there is nothing to print on.
    const PrinterRead<std::string> driver = printerText(PRINTER_DRIVER_NAME);
    const PrinterRead<std::string> device = printerText(PRINTER_DEVICE_NAME);
    const PrinterRead<std::string> port = printerText(PRINTER_PORT);
    std::optional<std::vector<BYTE>> names;
    if (driver.value && device.value && port.value)
        names = deviceNamesImage(*driver.value, *device.value, *port.value);
    if (!names) {
        GlobalFree(record.hDevMode);
        const int failure = driver.failure ? driver.failure : device.failure ? device.failure : port.failure;
        return printerError(failure ? failure : PRINTER_E_ARGUMENT);
    }
    record.hDevNames = MovableBlock(names->data(), names->size()).release();

    // The blocks the record names after the call, whichever they are, are the control's to free, on
    // every way out (a dialog function that throws included).
    struct FreeNamedBlocks {
        PRINTDLGA& record;
        ~FreeNamedBlocks() {
            GlobalFree(record.hDevNames);
            GlobalFree(record.hDevMode);
        }
    } freeNamed{record};
    const BOOL confirmed = systemDialogs().printDlg(&record);
    const Returned returned = confirmed ? readReturned(record) : Returned{};
    // A confirmed dialog whose device mode cannot be read safely counts as a failed one.
    return runShowMethod(
        fields.CancelError, [&] { return BOOL(confirmed && returned.mode); },
        [&]() -> Fallible<ShowResult> {
            applyChoice(*returned.mode, returned.fullName);
            return ShowResult{};
        });
}

} // namespace pendlow
