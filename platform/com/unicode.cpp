#include "platform/com/unicode.h"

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
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = decodeUtf8(text, i);
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = replacement;
        }
        platform::utf8::append(out, c);
    }
    return out;
}

} // namespace com
