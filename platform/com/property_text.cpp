/*
 * Turns UTF-16 texts into escaped UTF-8 and back, so that a name or value fits on one line of a
 * saved bag. Both directions walk the text once, carrying no state from one call to the next. The
 * two switches mirror each other: an escape added to one needs its twin in the other, or saved
 * texts no longer come back as written. Surrogate pairs travel as ordinary UTF-8, and a half
 * without its partner takes the hexadecimal escape.
 */
#include "platform/com/property_text.h"

#include "platform/core/hex.h"
#include "platform/core/utf16.h"
#include "platform/core/utf8.h"

namespace com::property_text {

using platform::hexDigitValue;
using platform::utf16::isHighSurrogate;
using platform::utf16::isLowSurrogate;

void append(std::string& out, std::u16string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        switch (c) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        case 0:
            out += "\\0";
            continue;
        default:
            break;
        }
        // The pair D83D DE00 becomes the single code point U+1F600. The extra step of i skips the
        // low half, which would otherwise be written again as a lone surrogate.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = platform::utf16::combine(c, text[i + 1]);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            out += "\\u";
            // Shifts of 12, 8, 4 and 0 give exactly four digits, highest first: D800 is written as
            // D, 8, 0, 0. The decoder counts on that fixed width.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(c >> shift) & 0xF];
            continue;
        }
        platform::utf8::append(out, c);
    }
}

// On failure `out` keeps what was decoded up to the bad escape, so a caller must look at the
// result first. The reasons are string literals and are not freed. Reserving one unit per byte is
// enough, since no sequence yields more units than it has bytes.
const char* decode(std::string_view text, std::u16string& out) {
    out.clear();
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            char32_t c = 0;
            // A length of 0 means no valid sequence starts here; one byte is then skipped, so the
            // loop always advances and picks up again at the next byte.
            const size_t length = platform::utf8::sequenceAt(bytes, i, text.size(), c);
            platform::utf16::append(out, length ? c : 0xFFFD);
            i += length ? length : 1;
            continue;
        }
        // Tested before the escape letter is read, which would lie past the end.
        if (i + 1 == text.size())
            return "a text ends in a lone backslash";
        const char escape = text[i + 1];
        i += 2;
        switch (escape) {
        case '\\':
            out += u'\\';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case '0':
            out += u'\0';
            break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = i < text.size() ? hexDigitValue(text[i]) : -1;
                if (digit < 0)
                    return "a \\u escape is not followed by four hexadecimal digits";
                unit = char16_t(unit << 4 | digit);
                ++i;
            }
            out += unit;
            break;
        }
        default:
            return "a text holds an unknown escape";
        }
    }
    return nullptr;
}

} // namespace com::property_text
