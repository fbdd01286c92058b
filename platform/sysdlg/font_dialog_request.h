#pragma once
// What ChooseFontA asks the responder (platform/core/responder.h) before it shows its dialog, and what
// an answer stands for: the user's choice in the dialog, which the function then checks as the dialog
// does (an absent face or a size out of range is refused: the call fails) and writes into the record.

#include "platform/sysdlg/font_dialog.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sysdlg {

struct FontChoice {
    std::string face;   // a family the dialog offers, compared without regard to case
    int pointSize = 0;  // tenths of a point; the dialog takes whole and half points
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    COLORREF color = 0; // kept only when the record asks for effects
    std::string style{}; // the face's style name, written back where the record asks for it
    int width = 100;    // the face's width in percent of normal
};

struct FontDialogRequest {
    CHOOSEFONTA record{};    // as the caller filled it
    LOGFONTA logFont{};      // the block lpLogFont pointed to, at the call
    std::string startFace;   // the face the dialog opens on: the system's substitute for a missing one
    std::vector<std::string> printerFonts; // the fonts of the record's printer, when it lists them

    // Empty: the user cancelled.
    using Answer = std::optional<FontChoice>;
};

} // namespace platform::sysdlg
