/*
 * Both directions walk the input once. Decoding takes one whole UTF-8 sequence at a time, and a
 * byte that starts none is carried alone as a single unit before decoding resumes at the next
 * byte. Encoding picks out those carried bytes, joins surrogate pairs and leaves the rest to the
 * UTF-8 coder.
 */
#include "platform/core/path_codec.h"

#include "platform/core/utf16.h"
#include "platform/core/utf8.h"

namespace platform {

std::u16string pathTextFromBytes(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        char32_t cp;
        const std::size_t len = utf8::sequenceAt(s, i, n, cp);
        if (len == 0) {
            // Byte 0xFF becomes U+DCFF. Bytes below 0x80 always decode, so the unit is at least
            // U+DC80, the lowest that pathBytesFromText() turns back into a byte.
            out.push_back(char16_t(0xDC00 + s[i]));
            ++i;
            continue;
        }
        utf16::append(out, cp);
        i += len;
    }
    return out;
}

std::string pathBytesFromText(std::u16string_view path) {
    std::string out;
    out.reserve(path.size());
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = path[i];
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        }
        if (utf16::isHighSurrogate(c) && i + 1 < n && utf16::isLowSurrogate(path[i + 1])) {
            c = utf16::combine(c, path[i + 1]);
            ++i;
        } else if (utf16::isHighSurrogate(c) || utf16::isLowSurrogate(c)) {
            c = 0xFFFD; // a lone surrogate that no byte decoded to has no UTF-8 form
        }
        utf8::append(out, c);
    }
    return out;
}

} // namespace platform
