#pragma once
// What ChooseColorA asks the responder (platform/core/responder.h) before it shows its dialog.

#include "platform/sysdlg/color_dialog.h"

#include <array>
#include <optional>

namespace platform::sysdlg {

using CustomColors = std::array<COLORREF, 16>;

struct ColorChoice {
    COLORREF color = 0;
    CustomColors customColors{}; // as the user left them; written back into the record's table
};

struct ColorDialogRequest {
    CHOOSECOLORA record{}; // as the caller filled it
    CustomColors customColors{}; // the table lpCustColors named, at the call (zeros when it named none)

    // Empty: the user cancelled.
    using Answer = std::optional<ColorChoice>;
};

} // namespace platform::sysdlg
