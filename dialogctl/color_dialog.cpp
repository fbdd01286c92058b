#include "dialogctl/color_dialog.h"

#include "dialogctl/system_dialog_call.h"
#include "dialogctl/system_dialogs.h"

namespace pendlow {

CHOOSECOLORA chooseColorRecord(HWND owner, CustomColorTable& customColors) {
    // No text member holds a string (no template), so the single-byte copy is the record itself.
    CHOOSECOLORA record{};
    record.lStructSize = sizeof(CHOOSECOLORA);
    record.hwndOwner = owner;
    record.rgbResult = 0;
    record.lpCustColors = customColors.data();
    record.Flags = 0;
    return record;
}

Fallible<ShowResult> showColorDialog(const UserControlFields& fields, ControlHost* host) {
    // Local to the call: custom colours the user defines are gone when it returns.
    CustomColorTable customColors;
    customColors.fill(white);
    CHOOSECOLORA record = chooseColorRecord(dialogOwner(host), customColors);
    return runShowMethod(
        fields.CancelError, [&] { return systemDialogs().chooseColor(&record); },
        [&]() -> Fallible<ShowResult> { return ShowResult{Long(record.rgbResult)}; });
}

} // namespace pendlow
