#pragma once
// ShowColor: sixteen white custom colours, the CHOOSECOLOR record, the one system call, and the chosen
// colour as the method's result. No property is read but CancelError, none is set.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/color_dialog.h"

#include <array>

namespace pendlow {

using CustomColorTable = std::array<COLORREF, 16>;

constexpr COLORREF white = 0xFFFFFF;

CHOOSECOLORA chooseColorRecord(HWND owner, CustomColorTable& customColors);

Fallible<ShowResult> showColorDialog(const UserControlFields& fields, ControlHost* host);

} // namespace pendlow
