#pragma once
// ShowPrinter: the current printer's identity and settings handed to the print dialog in a device-mode
// and a device-names block, the one system call, and the user's choice applied to the current printer:
// the chosen printer made current, then its seven settings set. Nothing changes on a cancel.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/print_dialogs.h"

#include <array>
#include <string>
#include <vector>

namespace pendlow {

// The device mode the control hands over: the first 122 bytes of a DEVMODEA.
constexpr std::size_t deviceModeSize = 122;
// The device names: an 8-byte header and a name area of 100 bytes, more when the names need it.
constexpr std::size_t deviceNamesSize = 108;

using DeviceModeImage = std::array<BYTE, deviceModeSize>;

// The device mode for a printer named `deviceName` (cut to 31 bytes, never inside a character) with its
// orientation and duplex; dmSize 122, dmFields DM_ORIENTATION | DM_DUPLEX, every other byte 0.
DeviceModeImage deviceModeImage(const std::string& deviceName, SHORT orientation, SHORT duplex);

// The device names for the three texts, each ended by a NUL, offsets counted from the record's start;
// at least 108 bytes, and as many as the names take. None when the offsets would not fit 16 bits.
std::optional<std::vector<BYTE>> deviceNamesImage(const std::string& driver, const std::string& device,
                                                  const std::string& port);

// The printer name as the walk compares it.
std::string upperCased(std::string text);

Fallible<ShowResult> showPrinterDialog(const UserControlFields& fields, ControlHost* host);

} // namespace pendlow
