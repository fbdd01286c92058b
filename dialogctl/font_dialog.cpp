#include "dialogctl/font_dialog.h"

#include "dialogctl/movable_block.h"
#include "dialogctl/printer_objects.h"
#include "dialogctl/system_dialog_call.h"
#include "dialogctl/system_dialogs.h"

#include "platform/core/path_codec.h"

#include <cstring>
#include <limits>

namespace pendlow {

namespace {

constexpr std::int32_t overflowNumber = 6;
constexpr std::int32_t outOfMemoryNumber = 7;
constexpr LONG boldFrom = 600; // semibold and heavier read as bold

Boolean boolean(bool on) {
    return on ? True : False;
}

// The properties of a confirmed dialog, each stored as its Let stores it.
Failure applyChosenFont(UserControl1& control, const CHOOSEFONTA& record, const LOGFONTA& font) {
    const std::optional<Integer> size = FontSizeFromPointSize(record.iPointSize);
    if (!size)
        return raisedError(overflowNumber, u"Overflow");
    using F = UserControlFields;
    const char* face = font.lfFaceName;
    control.let(&F::FontName, platform::pathTextFromBytes({face, strnlen(face, LF_FACESIZE)}), {});
    control.let(&F::FontSize, *size, {});
    control.let(&F::FontColor, Long(record.rgbColors), {});
    control.let(&F::FontBold, boolean(font.lfWeight >= boldFrom), {});
    control.let(&F::FontItalic, boolean(font.lfItalic != 0), {});
    control.let(&F::FontUnderline, boolean(font.lfUnderline != 0), {});
    control.let(&F::FontStrikeThru, boolean(font.lfStrikeOut != 0), {});
    return {};
}

} // namespace

LOGFONTA startingLogFont() {
    LOGFONTA font{};
    font.lfHeight = 13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = FF_ROMAN;
    std::memcpy(font.lfFaceName, "Arial", 6);
    return font;
}

CHOOSEFONTA chooseFontRecord(HWND owner, HDC printerDC, LPLOGFONTA logFont) {
    // The record's text members (template and style) hold no string, so its single-byte copy is the
    // record itself.
    CHOOSEFONTA record{};
    record.lStructSize = sizeof(CHOOSEFONTA);
    record.hwndOwner = owner;
    record.hDC = printerDC;
    record.lpLogFont = logFont;
    record.iPointSize = 120;
    record.Flags = chooseFontFlags;
    record.rgbColors = 0;
    record.nFontType = REGULAR_FONTTYPE;
    record.nSizeMin = 10;
    record.nSizeMax = 72;
    return record;
}

std::optional<Integer> FontSizeFromPointSize(INT tenths) {
    // Floor division, so that the remainder is 0..9 for any sign.
    std::int64_t whole = tenths / 10;
    std::int64_t rest = tenths % 10;
    if (rest < 0) {
        rest += 10;
        whole -= 1;
    }
    if (rest > 5 || (rest == 5 && whole % 2 != 0))
        ++whole;
    if (whole < std::numeric_limits<Integer>::min() || whole > std::numeric_limits<Integer>::max())
        return std::nullopt;
    return Integer(whole);
}

Fallible<ShowResult> showFontDialog(UserControl1& control, ControlHost* host) {
    LOGFONTA font = startingLogFont();
    MovableBlock block(&font, sizeof font);
    auto* locked = static_cast<LPLOGFONTA>(GlobalLock(block.handle()));
    if (!locked)
        return raisedError(outOfMemoryNumber, u"Out of memory");
    // Read after the block exists. With no printer installed the dialog lists the screen fonts alone.
    CHOOSEFONTA record = chooseFontRecord(dialogOwner(host), printerDeviceContext(), locked);

    Fallible<ShowResult> outcome = runShowMethod(
        control.fields().CancelError, [&] { return systemDialogs().chooseFont(&record); },
        [&]() -> Fallible<ShowResult> {
            RtlMoveMemory(&font, locked, sizeof font);
            if (Failure applied = applyChosenFont(control, record, font); !applied.ok())
                return applied.error();
            return ShowResult{};
        });
    GlobalUnlock(block.handle());
    return outcome;
}

} // namespace pendlow
