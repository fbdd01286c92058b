#include "platform/com/property_text.h"

#include "platform/core/utf8.h"

namespace com::property_text {

namespace {

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUnit(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        out += char16_t(0xD800 + ((c - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

} // namespace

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
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(c >> shift) & 0xF];
            continue;
        }
        platform::utf8::append(out, c);
    }
}

const char* decode(std::string_view text, std::u16string& out) {
    out.clear();
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            char32_t c = 0;
            const size_t length = platform::utf8::sequenceAt(bytes, i, text.size(), c);
            appendUnit(out, length ? c : 0xFFFD);
            i += length ? length : 1;
            continue;
        }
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
                const int digit = i < text.size() ? hexValue(text[i]) : -1;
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
