/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, replacing bad input and
 * carrying on rather than reporting an error.
 */
#include "platform/com/unicode.h"

#include "platform/core/utf16.h"
#include "platform/core/utf8.h"

namespace com {

namespace {

constexpr char32_t replacement = 0xFFFD;

// One code point from text at i (advancing i); a malformed sequence gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view text, size_t& i) {
    char32_t c;
    const size_t length =
        platform::utf8::sequenceAt(reinterpret_cast<const unsigned char*>(text.data()), i, text.size(), c);
    i += length ? length : 1;
    return length ? c : replacement;
}

} // namespace

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // A UTF-8 byte yields at most one UTF-16 unit (four bytes make one surrogate pair), so this
    // reservation is enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        platform::utf16::append(out, decodeUtf8(text, i));
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound check comes before the look at the next unit, so a high surrogate ending the
        // text falls to the replacement branch.
        if (platform::utf16::isHighSurrogate(c) && i + 1 < text.size() &&
            platform::utf16::isLowSurrogate(text[i + 1])) {
            c = platform::utf16::combine(c, text[i + 1]);
            ++i;
        } else if (platform::utf16::isHighSurrogate(c) || platform::utf16::isLowSurrogate(c)) {
            c = replacement;
        }
        platform::utf8::append(out, c);
    }
    return out;
}

} // namespace com
