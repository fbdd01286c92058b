#pragma once
// Encodes a document's text for its file a piece at a time, without a copy of the whole text: each line
// break (a paragraph separator, or the line feed or carriage return standing for one, see
// document_pieces.h) in the box's style, every other character in UTF-8 or Latin-1. The bytes are those
// encodeText() gives for Text().

#include "platform/text/text_codec.h"

#include <QStringView>

namespace platform {

class TextEncoder {
public:
    // Latin-1 only for text that fitsLatin1AsDocumentText().
    TextEncoder(TextEncoding encoding, LineBreakStyle lineBreaks);

    // The most bytes encode() writes for `units` UTF-16 units.
    static constexpr qsizetype maxBytesFor(qsizetype units) { return 3 * units + 3; }

    // Encodes the piece to `out` (room for maxBytesFor(piece.size()) bytes); returns the end of what it
    // wrote. A surrogate pair may be split between pieces.
    char* encode(QStringView piece, char* out);
    // Ends the text: a high surrogate still waiting for its pair is written as encodeText() would.
    char* finish(char* out);

private:
    char* encodeUtf8(const char16_t* in, const char16_t* end, char* out);
    char* encodeLatin1(const char16_t* in, const char16_t* end, char* out);
    char* lineBreak(char* out) const;

    TextEncoding m_encoding;
    LineBreakStyle m_lineBreaks;
    char16_t m_pendingHighSurrogate = 0;
};

// True when every character of the document text is a line break or fits Latin-1.
bool fitsLatin1AsDocumentText(QStringView text);

} // namespace platform
