#pragma once
// ShowFont: the starting LOGFONT in a movable block, the CHOOSEFONT record, the one system call, and the
// font properties set from the dialog's answer.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/font_dialog.h"

namespace pendlow {

constexpr DWORD chooseFontFlags =
    CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE | CF_FORCEFONTEXIST;

// Arial at regular weight, whatever the properties hold.
LOGFONTA startingLogFont();

// The record for the block at `logFont`, owned by `owner`, listing the fonts of the printer `printerDC`.
CHOOSEFONTA chooseFontRecord(HWND owner, HDC printerDC, LPLOGFONTA logFont);

// iPointSize (tenths of a point) as whole points, halves to the even number; none when it does not fit
// an Integer.
std::optional<Integer> FontSizeFromPointSize(INT tenths);

// ShowFont on `control`, its host giving the owner window.
Fallible<ShowResult> showFontDialog(UserControl1& control, ControlHost* host);

} // namespace pendlow
