#pragma once
// The UTF-16 side of the platform's text: surrogate tests, pairing, and appending a code point. One place,
// used by the path codec and by the component runtime's text conversions.

#include <string>

namespace platform::utf16 {

constexpr bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr char32_t combine(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends `codePoint` (at most U+10FFFF) as one unit or a surrogate pair.
inline void append(std::u16string& out, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        out += char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
        out += char16_t(codePoint);
    }
}

} // namespace platform::utf16
