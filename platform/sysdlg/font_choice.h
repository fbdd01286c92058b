#pragma once
// The rules of the font dialog that are not about widgets: which sizes it takes, which faces it offers,
// and how a choice becomes the LOGFONT and record fields the caller reads (toolkit side, not part of the
// C interface).

#include "platform/sysdlg/font_dialog_request.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sysdlg {

// A size as a user types it ("11", "10.5", "10,5") in tenths of a point; only whole and half points.
std::optional<int> parsePointSize(std::string_view text);
std::string pointSizeText(int tenths);

// The sizes the record allows, in tenths: nSizeMin..nSizeMax points with CF_LIMITSIZE, else 1..1638.
struct SizeRange {
    int min = 10;
    int max = 16380;
};
SizeRange sizeRange(const CHOOSEFONTA& record);

// The face in `offered` that `face` names, compared without regard to case; none when it is not there.
std::optional<std::string> offeredFace(std::string_view face, const std::vector<std::string>& offered);

// The face name in a LOGFONT, read within its 32 bytes.
std::string faceNameOf(const LOGFONTA& font);

// The starting size of the dialog in tenths: from lfHeight when the record starts from its LOGFONT (at
// 96 pixels to the inch), else iPointSize, in half points and within the record's range.
int startingPointSize(const CHOOSEFONTA& record, const LOGFONTA& font);

// Why the dialog refuses a choice: a sentence to show in the user's language (context "FontPicker"),
// with the smallest and largest size for its "%1" and "%2" where it names them.
struct Refusal {
    const char* sentence;
    std::string smallest;
    std::string largest;

    // The sentence as written, with the sizes in.
    std::string text() const;
};

// Why the dialog refuses a size (in tenths; none for a text that is no size), or nullopt when it takes it.
std::optional<Refusal> sizeRefusal(std::optional<int> tenths, const CHOOSEFONTA& record);

// Why the dialog refuses `choice`, or nullopt when it takes it.
std::optional<Refusal> refusal(const FontChoice& choice, const CHOOSEFONTA& record,
                                   const std::vector<std::string>& offered);

// Writes an accepted choice into the font block and the record, keeping the LOGFONT's other fields.
// `averageWidth` is the face's average character width in pixels, written for a face whose width is not
// the normal one.
void writeChoice(const FontChoice& choice, bool fromPrinter, LONG averageWidth, CHOOSEFONTA& record,
                 LOGFONTA& font);

} // namespace platform::sysdlg
