/*
 * Turns bytes into characters in charactersOf, on which the queries, the edit and the search are
 * all built, so they share one notion of position: UTF-16 units, with CR LF counted as one.
 * lineStarts and byteOf tie those positions to lines and bytes, and replace uses both to splice
 * encoded text into m_bytes. An edit can also switch m_encoding, so bytes and encoding change
 * together and byte offsets taken before an edit do not hold after it.
 */
#include "reference_text.h"

#include "platform/core/utf8.h"

namespace model_tests {

// The table is built once and stays alive, so callers may keep the pointer; it has an entry for
// every char16_t and can be indexed by any unit unchecked.
const char16_t* testFold() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        // The counter is wider than char16_t, which would wrap at 0xffff and never reach 0x10000.
        for (std::uint32_t u = 0; u < t.size(); ++u)
            t[u] = char16_t(u);
        for (char16_t u = 'A'; u <= 'Z'; ++u)
            t[u] = char16_t(u + 32);
        // 0xd7 is the multiplication sign; adding 32 would fold it to the division sign, 0xf7.
        for (char16_t u = 0xc0; u <= 0xde; ++u)
            if (u != 0xd7)
                t[u] = char16_t(u + 32);
        t[0x212a] = u'k';
        // Both breaks fold to one unit, so a searched 0x2029 matches LF, CR or CR LF alike.
        t[u'\r'] = t[u'\n'] = 0x2029;
        return t;
    }();
    return table.data();
}

std::vector<RefChar> charactersOf(const std::string& bytes, TextEncoding encoding) {
    std::vector<RefChar> chars;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        // The byte's value as a single unit is already right for ASCII, Latin-1 and a lone CR or
        // LF; CR LF only widens the byte count and keeps the unit '\r'.
        RefChar c{i, 1, {p[i], 0}, 1};
        if (p[i] == '\r' && i + 1 < bytes.size() && p[i + 1] == '\n') {
            c.bytes = 2;
        } else if (encoding == TextEncoding::Utf8 && p[i] >= 0x80) {
            char32_t code = 0;
            c.bytes = platform::utf8::sequenceAt(p, i, bytes.size(), code);
            if (code > 0xffff) {
                // U+1F600 less 0x10000 is 0xf600: the top bits 0x3d give 0xd83d, the low ten 0x200
                // give 0xde00.
                c.units[0] = char16_t(0xd800 + ((code - 0x10000) >> 10));
                c.units[1] = char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
                c.count = 2;
            } else {
                c.units[0] = char16_t(code);
            }
        }
        chars.push_back(c);
        i += c.bytes;
    }
    return chars;
}

std::uint64_t ReferenceText::length() const {
    std::uint64_t units = 0;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding))
        units += c.count;
    return units;
}

// Can be longer than length(), since CR LF is written here as two units; indexes into this string
// are not positions once a CR LF has gone by.
std::u16string ReferenceText::text() const {
    std::u16string out;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding)) {
        // Two bytes alone do not mean CR LF: a UTF-8 é has two as well.
        if (c.bytes == 2 && m_bytes[c.byte] == '\r' && m_bytes[c.byte + 1] == '\n') {
            out += u"\r\n";
            continue;
        }
        for (int u = 0; u < c.count; ++u)
            out.push_back(c.units[u]);
    }
    return out;
}

// Text ending in a break gets a last, empty line starting at length(); empty text has the one line
// at 0.
std::vector<std::uint64_t> ReferenceText::lineStarts() const {
    std::vector<std::uint64_t> starts{0};
    std::uint64_t position = 0;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding)) {
        position += c.count;
        if (m_bytes[c.byte] == '\n' || m_bytes[c.byte] == '\r')
            starts.push_back(position);
    }
    return starts;
}

// A position on the second half of a surrogate pair gives the pair's first byte, and one at or
// past the end gives the byte size.
std::size_t ReferenceText::byteOf(std::uint64_t position) const {
    std::uint64_t at = 0;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding)) {
        if (at + c.count > position)
            return c.byte;
        at += c.count;
    }
    return m_bytes.size();
}

// Returns the position just after the inserted text.
std::uint64_t ReferenceText::replace(std::uint64_t from, std::uint64_t to, const std::u16string& text,
                                     const std::string& defaultBreak) {
    // The break of the line at `from`; the last line takes the one before it, or the default.
    const std::vector<std::uint64_t> starts = lineStarts();
    std::size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= from)
        ++line;
    if (line + 1 == starts.size() && line > 0)
        --line;
    std::string lineBreak = defaultBreak;
    if (line + 1 < starts.size()) {
        const std::size_t breakByte = byteOf(starts[line + 1] - 1);
        lineBreak = m_bytes[breakByte] == '\n'                                                   ? "\n"
                    : breakByte + 1 < m_bytes.size() && m_bytes[breakByte + 1] == '\n' ? "\r\n"
                                                                                                 : "\r";
    }
    std::string encoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u == u'\r' || u == u'\n') {
            encoded += lineBreak;
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        char32_t code = u;
        if (u >= 0xd800 && u <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            code = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (text[++i] - 0xdc00);
        } else if (u >= 0xd800 && u <= 0xdfff) {
            // A surrogate without its partner has no encoding, so it becomes a question mark.
            encoded += '?';
            continue;
        }
        platform::utf8::append(encoded, code);
    }
    if (m_encoding == TextEncoding::Latin1) {
        // The reference holds everything in the file's encoding where it can: Latin-1 bytes stay one
        // byte each. Characters it cannot hold make it UTF-8, as the model's save does.
        std::string latin;
        bool fits = true;
        const std::vector<RefChar> chars = charactersOf(encoded, TextEncoding::Utf8);
        for (const RefChar& c : chars) {
            if (c.count != 1 || c.units[0] > 0xff)
                fits = false;
        }
        if (fits) {
            for (const RefChar& c : chars) {
                if (c.bytes == 2 && encoded[c.byte] == '\r')
                    latin += "\r\n";
                else
                    latin += char(c.units[0]);
            }
            encoded = latin;
        } else {
            // The whole document is recoded along with the insertion, as one string cannot mix
            // encodings.
            std::string utf8;
            for (const RefChar& c : charactersOf(m_bytes, TextEncoding::Latin1)) {
                if (c.bytes == 2)
                    utf8 += "\r\n";
                else
                    platform::utf8::append(utf8, c.units[0]);
            }
            m_bytes = utf8;
            m_encoding = TextEncoding::Utf8;
        }
    }
    // Looked up only now because recoding moves bytes; from and to still hold, each character
    // keeping its unit count.
    const std::size_t byteFrom = byteOf(from);
    const std::size_t byteTo = byteOf(to);
    m_bytes.replace(byteFrom, byteTo - byteFrom, encoded);
    const std::size_t insertedEnd = byteFrom + encoded.size();
    // Counted over the new bytes rather than added up from the insertion, because a CR and LF that
    // meet at its edge become one unit.
    std::uint64_t caret = 0;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding)) {
        if (c.byte >= insertedEnd)
            break;
        caret += c.count;
    }
    // Only a document loaded as Latin-1 goes back: with a typed € deleted, é shrinks from two
    // bytes to one. The caret stays right, since units do not change.
    if (m_loadedLatin1 && m_encoding == TextEncoding::Utf8) {
        // Back to Latin-1 once every character fits again.
        std::string latin;
        bool fits = true;
        for (const RefChar& c : charactersOf(m_bytes, TextEncoding::Utf8)) {
            if (c.count != 1 || c.units[0] > 0xff)
                fits = false;
            else if (c.bytes == 2 && m_bytes[c.byte] == '\r')
                latin += "\r\n";
            else
                latin += char(c.units[0]);
        }
        if (fits) {
            m_bytes = latin;
            m_encoding = TextEncoding::Latin1;
        }
    }
    return caret;
}

// Only the document is folded here; the word must come folded by the same table. The result is a
// position, or -1 for no match, an empty word or a start at or past the end.
std::int64_t ReferenceText::find(const std::u16string& folded, std::uint64_t from, const char16_t* fold) const {
    std::u16string units;
    for (const RefChar& c : charactersOf(m_bytes, m_encoding)) {
        for (int u = 0; u < c.count; ++u)
            units.push_back(fold[c.units[u]]);
    }
    if (folded.empty() || from >= units.size())
        return -1;
    const std::size_t at = units.find(folded, from);
    return at == std::u16string::npos ? -1 : std::int64_t(at);
}

std::string ReferenceText::saved() const { return m_bytes; }

} // namespace model_tests
