#pragma once
// Reading and making the device-mode and device-names blocks the print dialogs exchange (not part of the
// C interface). Reading never goes past a block's size: a short block, a name without its NUL or an
// offset past the end is read as far as it goes or refused, never followed.

#include "platform/sysdlg/print_dialog_request.h"

#include <optional>

namespace platform::sysdlg {

// The block's bytes as a device mode, zeros past its size; none for a null or dead handle.
std::optional<DEVMODEA> readDevMode(HGLOBAL block);
// The three texts; none for a null or dead handle or an offset outside the block.
std::optional<DeviceNames> readDevNames(HGLOBAL block);

// dmDeviceName as text, up to its NUL or its 32 bytes.
std::string deviceNameOf(const DEVMODEA& mode);

// A new 124-byte device-mode block holding `settings` (the name cut to 31 bytes), every field marked.
HGLOBAL makeDevModeBlock(const PrintSettings& settings);
// A new device-names block sized to its three texts, so that each keeps its NUL.
HGLOBAL makeDevNamesBlock(const DeviceNames& names);

// The settings a device mode asks for, over `base` for the fields it does not mark.
PrintSettings settingsFrom(const DEVMODEA& mode, PrintSettings base);

} // namespace platform::sysdlg
