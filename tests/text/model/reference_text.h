#pragma once
// The naive reference the text model is tested against: the document as one byte string, every
// question answered by decoding it from the start.

#include "platform/text/model/text_kinds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace model_tests {

using platform::LineBreakStyle;
using platform::TextEncoding;

// Each character of the bytes as (byte offset, UTF-16 units); a CR LF is one character of one unit '\r'.
struct RefChar {
    std::size_t byte;
    std::size_t bytes;
    char16_t units[2];
    int count;
};

// How a line break of the style is spelled, as the document's default for text put into a line
// without a break of its own.
inline const char* spelling(platform::LineBreakStyle style) {
    return style == platform::LineBreakStyle::CrLf ? "\r\n" : style == platform::LineBreakStyle::Cr ? "\r" : "\n";
}

// A small folding table of our own: ASCII and Latin-1 capitals, the Kelvin sign, line breaks.
const char16_t* testFold();

std::vector<RefChar> charactersOf(const std::string& bytes, TextEncoding encoding);

class ReferenceText {
public:
    ReferenceText(std::string bytes, TextEncoding encoding)
        : m_bytes(std::move(bytes)), m_encoding(encoding), m_loadedLatin1(encoding == TextEncoding::Latin1) {}

    const std::string& bytes() const { return m_bytes; }
    std::uint64_t length() const;
    std::u16string text() const; // line breaks as spelled
    std::vector<std::uint64_t> lineStarts() const;
    std::size_t byteOf(std::uint64_t position) const; // start of the character holding it
    // Replaces as the model does: line breaks of `text` spelled as the break of the line at `from`.
    std::uint64_t replace(std::uint64_t from, std::uint64_t to, const std::u16string& text, const std::string& defaultBreak);
    std::int64_t find(const std::u16string& folded, std::uint64_t from, const char16_t* fold) const;
    // The bytes the model saves.
    std::string saved() const;

private:
    std::string m_bytes;
    TextEncoding m_encoding;
    bool m_loadedLatin1;
};

} // namespace model_tests
