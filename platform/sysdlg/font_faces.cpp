/*
 * Asks fontconfig for the styles of one family and picks the one nearest to a wanted weight and
 * slant. facesOf lists the matching fonts, faceOf converts each to LOGFONT-like values, and the
 * sorted result is never empty, which closestFace relies on.
 */
#include "platform/sysdlg/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace platform::sysdlg {

namespace {

// Lets unique_ptr release each fontconfig object through its own destroy function on every way
// out.
template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Pattern = std::unique_ptr<FcPattern, Freer<FcPattern, FcPatternDestroy>>;
using ObjectSet = std::unique_ptr<FcObjectSet, Freer<FcObjectSet, FcObjectSetDestroy>>;
using FontSet = std::unique_ptr<FcFontSet, Freer<FcFontSet, FcFontSetDestroy>>;

FontFace faceOf(FcPattern* font) {
    FontFace face;
    FcChar8* style = nullptr;
    // The string belongs to the pattern, so it is copied before the font set is freed. A property
    // that does not match leaves the FontFace default.
    if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch)
        face.style = reinterpret_cast<const char*>(style);
    int value = 0;
    // A variable font has a range here instead of a value: it reads as its default instance.
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch)
        face.weight = std::clamp(FcWeightToOpenType(value), 1, 1000);
    if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch)
        face.italic = value != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(font, FC_WIDTH, 0, &value) == FcResultMatch)
        face.width = value;
    return face;
}

// false sorts before true, so widths 75, 100 and 125 come out as 100, 75, 125.
auto order(const FontFace& f) {
    return std::make_tuple(f.width != 100, f.width, f.weight, f.italic, f.style);
}

} // namespace

std::vector<FontFace> facesOf(const std::string& family) {
    std::vector<FontFace> faces;
    if (FcInit()) {
        const Pattern wanted(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), nullptr));
        // The listed patterns carry just these properties; anything more that faceOf reads must be
        // added here.
        const ObjectSet fields(FcObjectSetBuild(FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr));
        const FontSet fonts(wanted && fields ? FcFontList(nullptr, wanted.get(), fields.get()) : nullptr);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FontFace face = faceOf(fonts->fonts[i]);
            // The first face with a given style name wins.
            const bool seen = std::any_of(faces.begin(), faces.end(), [&](const FontFace& f) { return f.style == face.style; });
            if (!face.style.empty() && !seen)
                faces.push_back(std::move(face));
        }
    }
    if (faces.empty())
        faces.push_back({"Regular", 400, false, 100});
    std::sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) { return order(a) < order(b); });
    return faces;
}

// Slant outweighs width, and width outweighs weight. On a tie the earlier face wins: 500 between
// 400 and 600 gives 400 in sorted order. The result refers into `faces`, which must outlive it.
const FontFace& closestFace(const std::vector<FontFace>& faces, int weight, bool italic) {
    auto distance = [&](const FontFace& f) {
        return std::make_tuple(f.italic != italic, std::abs(f.width - 100), std::abs(f.weight - weight));
    };
    return *std::min_element(faces.begin(), faces.end(),
                             [&](const FontFace& a, const FontFace& b) { return distance(a) < distance(b); });
}

} // namespace platform::sysdlg
