/*
 * Turns a snapshot's pieces back into text: each piece in turn is resolved to its bytes, in the
 * file or in the snapshot's own buffer, and to their encoding, then decoded or passed on.
 */
#include "platform/text/model/text_snapshot.h"

namespace platform::text {

const char* TextSnapshot::bytesOf(const Piece& piece) const {
    return piece.source == Piece::Original ? m_original->at(piece.offset, piece.counts.bytes)
                                         : m_added.data() + piece.offset;
}

TextEncoding TextSnapshot::encodingOf(const Piece& piece) const {
    // Added text is UTF-8 even when the file is Latin-1, so one snapshot may mix both encodings.
    return piece.source == Piece::Original ? m_encoding : TextEncoding::Utf8;
}

std::uint64_t TextSnapshot::utf16Bound() const {
    std::uint64_t bytes = 0;
    for (const Piece& piece : m_pieces)
        bytes += piece.counts.bytes;
    return bytes;
}

std::size_t TextSnapshot::utf16Into(char16_t* out) const {
    std::size_t written = 0;
    for (const Piece& piece : m_pieces)
        written += decodeUtf16(bytesOf(piece), piece.counts.bytes, encodingOf(piece), out + written);
    return written;
}

void TextSnapshot::utf8(const std::function<void(const char* bytes, std::size_t size)>& append) const {
    std::string converted;
    for (const Piece& piece : m_pieces) {
        if (encodingOf(piece) == TextEncoding::Utf8) {
            append(bytesOf(piece), piece.counts.bytes);
            continue;
        }
        // One buffer serves each converted piece in turn, so `append` must use the bytes before it
        // returns.
        converted.clear();
        appendLatin1AsUtf8(bytesOf(piece), piece.counts.bytes, converted);
        append(converted.data(), converted.size());
    }
}

} // namespace platform::text
