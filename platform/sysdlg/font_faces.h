#pragma once
// The faces of a font family as the font configuration has them (toolkit side, not part of the C
// interface): the font dialog's style list, and the weight, slant and width each style stands for.

#include <string>
#include <vector>

namespace platform::sysdlg {

struct FontFace {
    std::string style;  // the face's own name: "Book", "Condensed Bold", "Demi", "Medium Italic" …
    int weight = 400;   // 1..1000, as LOGFONT's lfWeight
    bool italic = false; // italic or oblique
    int width = 100;    // percent of the family's normal width (75 condensed, 125 expanded …)
    bool operator==(const FontFace&) const = default;
};

// The faces of `family`, one per style name, normal width first, then by width, weight and slant; a
// family the configuration does not have (a printer's resident font) has the one regular face.
std::vector<FontFace> facesOf(const std::string& family);

// The face of `faces` closest to a weight and a slant, at the normal width where there is one; faces
// must not be empty.
const FontFace& closestFace(const std::vector<FontFace>& faces, int weight, bool italic);

} // namespace platform::sysdlg
