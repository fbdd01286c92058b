/*
 * Turns typed text and the caller's records into a checked font choice, and a choice back into
 * those records, without touching a widget. Sizes travel as tenths of a point throughout, so 10.5
 * points is 105 and limits compare as whole numbers. The picker parses and refuses with these
 * functions while it is open, and ChooseFontA runs refusal again on the result before writeChoice,
 * which checks neither size nor face itself. sizeRange supplies the limits for starting, listing
 * and refusing a size alike.
 */
#include "platform/sysdlg/font_choice.h"

#include "platform/core/translatable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace platform::sysdlg {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for a negative char, so the bytes of non-ASCII UTF-8
               // names go through unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

// "10,5" gives 105, "10." and "10.0" give 100; "10.50" and "10.5.5" are refused, because the
// fraction must be exactly "5", "0" or nothing.
std::optional<int> parsePointSize(std::string_view text) {
    text = trimmed(text);
    const std::size_t mark = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, mark);
    int points = 0;
    // The digit test keeps out "-5", which from_chars would accept. Four characters at most keep
    // the value to 9999, so the multiplication by ten cannot overflow.
    if (whole.empty() || whole.size() > 4 || !std::isdigit(static_cast<unsigned char>(whole.front())))
        return std::nullopt;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), points);
    // from_chars stops at the first non-digit without an error, so "12pt" is caught by the end
    // test.
    if (error != std::errc() || end != whole.data() + whole.size())
        return std::nullopt;
    int tenths = points * 10;
    if (mark != std::string_view::npos) {
        const std::string_view fraction = text.substr(mark + 1);
        if (fraction == "5")
            tenths += 5;
        else if (fraction != "" && fraction != "0")
            return std::nullopt;
    }
    return tenths;
}

std::string pointSizeText(int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10)
        text += "." + std::to_string(tenths % 10);
    return text;
}

SizeRange sizeRange(const CHOOSEFONTA& record) {
    if (!(record.Flags & CF_LIMITSIZE))
        return {};
    return {record.nSizeMin * 10, record.nSizeMax * 10};
}

// The result has the list's spelling, so callers can replace what was typed with it.
std::optional<std::string> offeredFace(std::string_view face, const std::vector<std::string>& offered) {
    face = trimmed(face);
    for (const std::string& candidate : offered) {
        if (sameText(candidate, face))
            return candidate;
    }
    return std::nullopt;
}

std::string faceNameOf(const LOGFONTA& font) {
    const char* name = font.lfFaceName;
    // The bound matters for a name that fills all 32 bytes and has no NUL.
    return std::string(name, strnlen(name, LF_FACESIZE));
}

int startingPointSize(const CHOOSEFONTA& record, const LOGFONTA& font) {
    int tenths = record.iPointSize > 0 ? record.iPointSize : 100;
    // The sign of lfHeight is ignored: -13 gives 97.5, rounded to 98. Widening to double first
    // matters because the most negative LONG has no positive counterpart.
    if ((record.Flags & CF_INITTOLOGFONTSTRUCT) && font.lfHeight != 0)
        tenths = int(std::lround(std::abs(double(font.lfHeight)) * 720.0 / 96.0));
    // Rounds to the nearest half point: 97 becomes 95 and 98 becomes 100.
    tenths = (tenths + 2) / 5 * 5;
    const SizeRange range = sizeRange(record);
    // std::clamp needs its low bound not above its high one; for a reversed range the start is the
    // minimum.
    return std::clamp(tenths, range.min, std::max(range.min, range.max));
}

constexpr const char* noSuchFont = QT_TRANSLATE_NOOP(
    "FontPicker", "There is no font with that name.\nChoose a font from the list of fonts.");

std::string Refusal::text() const {
    std::string out(sentence);
    for (const auto& [mark, value] : {std::pair{"%1", &smallest}, std::pair{"%2", &largest}})
        if (const std::size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, 2, *value);
    return out;
}

std::optional<Refusal> sizeRefusal(std::optional<int> tenths, const CHOOSEFONTA& record) {
    // A responder's answer arrives as a number and not as text, so a size such as 103 has to be
    // caught here.
    if (!tenths || *tenths % 5 != 0)
        return Refusal{
            QT_TRANSLATE_NOOP("FontPicker", "Size must be a number of whole or half points, such as 10 or 10.5."),
            {}, {}};
    const SizeRange range = sizeRange(record);
    if (*tenths < range.min || *tenths > range.max)
        return Refusal{QT_TRANSLATE_NOOP("FontPicker", "Size must be between %1 and %2 points."),
                       pointSizeText(range.min), pointSizeText(range.max)};
    return std::nullopt;
}

std::optional<Refusal> refusal(const FontChoice& choice, const CHOOSEFONTA& record,
                               const std::vector<std::string>& offered) {
    if (auto why = sizeRefusal(choice.pointSize, record))
        return why;
    if ((record.Flags & CF_FORCEFONTEXIST) && !offeredFace(choice.face, offered))
        return Refusal{noSuchFont, {}, {}};
    // The length is in UTF-8 bytes: 31 is the longest name that leaves room for the NUL in
    // lfFaceName.
    if (choice.face.empty() || choice.face.size() >= LF_FACESIZE)
        return Refusal{noSuchFont, {}, {}};
    return std::nullopt;
}

void writeChoice(const FontChoice& choice, bool fromPrinter, LONG averageWidth, CHOOSEFONTA& record,
                 LOGFONTA& font) {
    const bool effects = record.Flags & CF_EFFECTS;
    // 10 points (100) is 13.33 pixels and gives -13; 10.5 points (105) gives -14.
    font.lfHeight = -LONG(std::lround(choice.pointSize * 96.0 / 720.0));
    font.lfWidth = choice.width != 100 ? std::max<LONG>(0, averageWidth) : 0;
    font.lfWeight = choice.weight;
    font.lfItalic = choice.italic ? 1 : 0;
    font.lfUnderline = effects && choice.underline ? 1 : 0;
    font.lfStrikeOut = effects && choice.strikeOut ? 1 : 0;
    // Clearing all 32 bytes and copying at most 31 keeps the name terminated and leaves nothing of
    // a longer old name behind.
    std::memset(font.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(font.lfFaceName, choice.face.data(), std::min<std::size_t>(choice.face.size(), LF_FACESIZE - 1));
    record.iPointSize = choice.pointSize;
    if (effects)
        record.rgbColors = choice.color & 0x00FFFFFFu;
    if ((record.Flags & CF_USESTYLE) && record.lpszStyle) {
        std::memset(record.lpszStyle, 0, LF_FACESIZE);
        std::memcpy(record.lpszStyle, choice.style.data(), std::min<std::size_t>(choice.style.size(), LF_FACESIZE - 1));
    }
    // A 400 weight italic face on the screen gives 0x0400 | 0x0200 | 0x2000 = 0x2600: regular and
    // italic can be set together.
    WORD type = choice.weight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
    if (choice.italic)
        type |= ITALIC_FONTTYPE;
    record.nFontType = WORD(type | (fromPrinter ? PRINTER_FONTTYPE : SCREEN_FONTTYPE));
}

} // namespace platform::sysdlg
