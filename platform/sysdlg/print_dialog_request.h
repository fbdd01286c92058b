#pragma once
// What PageSetupDlgA and PrintDlgA ask the responder (platform/core/responder.h) before they show their
// dialogs. An answer stands for the user's choice; the function writes it into new blocks as the dialog
// would.

#include "platform/sysdlg/print_dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sysdlg {

// A printer with the settings chosen for it, in the device mode's codes.
struct PrintSettings {
    std::string deviceName; // the full queue name
    SHORT orientation = DMORIENT_PORTRAIT;
    SHORT paperSize = DMPAPER_A4;
    SHORT copies = 1;
    SHORT defaultSource = DMBIN_AUTO;
    SHORT printQuality = 0;
    SHORT color = DMCOLOR_COLOR;
    SHORT duplex = DMDUP_SIMPLEX;
};

// The device names the caller handed in, read within the block's bounds.
struct DeviceNames {
    std::string driver;
    std::string device;
    std::string port;
};

struct PrintDialogRequest {
    PRINTDLGA record{};                   // as the caller filled it
    std::optional<DEVMODEA> devMode;      // hDevMode's bytes (zeros past its size); none without a block
    std::optional<DeviceNames> devNames;  // hDevNames's texts; none without a readable block
    PrintSettings start;                  // the printer and settings the dialog opens on
    std::vector<std::string> printers;    // the queues it offers, in the print service's order

    // Empty: the user cancelled.
    using Answer = std::optional<PrintSettings>;
};

struct PageSetupChoice {
    PrintSettings settings; // deviceName, paperSize and orientation are the page setup's
    RECT margins{};         // thousandths of an inch
};

struct PageSetupRequest {
    PAGESETUPDLGA record{}; // as the caller filled it
    PrintSettings start;    // the default printer's

    using Answer = std::optional<PageSetupChoice>;
};

} // namespace platform::sysdlg
