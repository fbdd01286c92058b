#pragma once
// A stretch of a document as it stood when taken, kept as the pieces over the file's bytes (shared with
// the document, which never changes bytes once loaded; see original_bytes.h) rather than as text:
// taking it costs the number of pieces, and the text is made only when someone asks for it, in UTF-16
// or in UTF-8, on any thread. Later edits, and loading another file into the document, leave it as it
// was.

#include "platform/text/model/original_bytes.h"
#include "platform/text/model/piece_tree.h"
#include "platform/text/model/text_kinds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::text {

class TextSnapshot {
public:
    bool empty() const { return m_pieces.empty(); }
    // The most UTF-16 units the text can take (one per byte).
    std::uint64_t utf16Bound() const;
    // Writes the text into `out`, which has room for utf16Bound() units; returns the units written.
    // Line breaks as they were spelled.
    std::size_t utf16Into(char16_t* out) const;
    // Passes the text as UTF-8 to `append`, a part at a time.
    void utf8(const std::function<void(const char* bytes, std::size_t size)>& append) const;

private:
    friend class TextModel;
    const char* bytesOf(const Piece& piece) const;
    TextEncoding encodingOf(const Piece& piece) const;

    std::shared_ptr<const OriginalBytes> m_original;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::string m_added; // only the bytes the pieces use, their offsets into this
    std::vector<Piece> m_pieces;
};

} // namespace platform::text
