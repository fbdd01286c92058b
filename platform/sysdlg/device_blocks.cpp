/*
 * Turns print settings and device names into global memory blocks and back. Readers copy a block's
 * bytes out under a lock and parse the copy, so nothing they return points into the block. Makers
 * assemble the bytes first and pass them to blockWith, and the caller owns the handle that comes
 * back. settingsFrom then lays a device mode over settings already at hand.
 */
#include "platform/sysdlg/device_blocks.h"

#include "platform/sysdlg/global_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sysdlg {

namespace {

// The block's bytes, copied out under a lock.
std::optional<std::vector<std::byte>> bytesOf(HGLOBAL block) {
    if (!block)
        return std::nullopt;
    const SIZE_T size = GlobalSize(block);
    void* data = GlobalLock(block);
    if (!data)
        return std::nullopt;
    std::vector<std::byte> bytes(size);
    RtlMoveMemory(bytes.data(), data, size);
    GlobalUnlock(block);
    return bytes;
}

HGLOBAL blockWith(const void* data, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block)
        return nullptr;
    if (void* target = GlobalLock(block)) {
        RtlMoveMemory(target, data, size);
        GlobalUnlock(block);
        return block;
    }
    // No one else holds the handle yet, so without this the block would leak.
    GlobalFree(block);
    return nullptr;
}

} // namespace

std::optional<DEVMODEA> readDevMode(HGLOBAL block) {
    auto bytes = bytesOf(block);
    if (!bytes)
        return std::nullopt;
    DEVMODEA mode{};
    // The smaller size bounds the copy: a 60-byte block fills the first 60 bytes and leaves the
    // rest zero, and a block with more data after the structure is cut to the structure.
    std::memcpy(&mode, bytes->data(), std::min(bytes->size(), sizeof mode));
    return mode;
}

std::optional<DeviceNames> readDevNames(HGLOBAL block) {
    auto bytes = bytesOf(block);
    if (!bytes || bytes->size() < sizeof(DEVNAMES))
        return std::nullopt;
    DEVNAMES header;
    std::memcpy(&header, bytes->data(), sizeof header);
    const char* base = reinterpret_cast<const char*>(bytes->data());
    auto text = [&](WORD offset) -> std::optional<std::string> {
        // Offsets count from the block's start, so one smaller than the header would read the
        // header itself as text.
        if (offset < sizeof(DEVNAMES) || offset >= bytes->size())
            return std::nullopt;
        const std::size_t room = bytes->size() - offset;
        return std::string(base + offset, strnlen(base + offset, room));
    };
    auto driver = text(header.wDriverOffset);
    auto device = text(header.wDeviceOffset);
    auto port = text(header.wOutputOffset);
    if (!driver || !device || !port)
        return std::nullopt;
    return DeviceNames{*driver, *device, *port};
}

std::string deviceNameOf(const DEVMODEA& mode) {
    const char* name = reinterpret_cast<const char*>(mode.dmDeviceName);
    // A name that fills all 32 bytes has no NUL, hence the bounded length.
    return std::string(name, strnlen(name, CCHDEVICENAME));
}

HGLOBAL makeDevModeBlock(const PrintSettings& settings) {
    DEVMODEA mode{};
    // At most one byte less than the field is copied, so the last byte stays zero from the
    // initialisation and ends the name.
    std::memcpy(mode.dmDeviceName, settings.deviceName.data(),
                std::min<std::size_t>(settings.deviceName.size(), CCHDEVICENAME - 1));
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                    DM_COLOR | DM_DUPLEX;
    mode.dmOrientation = settings.orientation;
    mode.dmPaperSize = settings.paperSize;
    mode.dmCopies = settings.copies;
    mode.dmDefaultSource = settings.defaultSource;
    mode.dmPrintQuality = settings.printQuality;
    mode.dmColor = settings.color;
    mode.dmDuplex = settings.duplex;
    return blockWith(&mode, sizeof mode);
}

HGLOBAL makeDevNamesBlock(const DeviceNames& names) {
    // Room for the header comes first, so the offsets that append returns already count from the
    // block's start: a 4-byte driver text starts at 8 and the device text after its NUL at 13.
    std::vector<char> bytes(sizeof(DEVNAMES));
    DEVNAMES header{};
    auto append = [&](const std::string& text) {
        const std::size_t offset = bytes.size();
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\0');
        return WORD(offset);
    };
    // Checked before anything is appended, as WORD would silently wrap a larger offset; the 3
    // counts the NULs.
    if (sizeof(DEVNAMES) + names.driver.size() + names.device.size() + names.port.size() + 3 > 0xFFFF)
        return nullptr; // offsets are 16 bits
    header.wDriverOffset = append(names.driver);
    header.wDeviceOffset = append(names.device);
    header.wOutputOffset = append(names.port);
    std::memcpy(bytes.data(), &header, sizeof header);
    return blockWith(bytes.data(), bytes.size());
}

PrintSettings settingsFrom(const DEVMODEA& mode, PrintSettings base) {
    const DWORD f = mode.dmFields;
    if (f & DM_ORIENTATION)
        base.orientation = mode.dmOrientation;
    if (f & DM_PAPERSIZE)
        base.paperSize = mode.dmPaperSize;
    if (f & DM_COPIES)
        base.copies = mode.dmCopies;
    if (f & DM_DEFAULTSOURCE)
        base.defaultSource = mode.dmDefaultSource;
    if (f & DM_PRINTQUALITY)
        base.printQuality = mode.dmPrintQuality;
    if (f & DM_COLOR)
        base.color = mode.dmColor;
    if (f & DM_DUPLEX)
        base.duplex = mode.dmDuplex;
    return base;
}

} // namespace platform::sysdlg
