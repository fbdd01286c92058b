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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// The simple case folding of every UTF-16 unit (65,536 entries), line breaks folding to U+2029.
using FoldTable = const char16_t*;

// How a search cuts a text into blocks, each scanned on one thread: `spans` spans a block (a span is a
// piece, or 64 KiB of a longer one), on `threads` threads (0: as many as the machine has, up to 8).
struct SearchBlocks {
    std::size_t spans = 64;
    unsigned threads = 0;
};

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
    // The bytes the text takes in the document.
    std::uint64_t byteSize() const;

    // Asked after each span searched (at most 64 KiB), with the bytes searched so far, from any of
    // the search's threads at once; false stops the search.
    using KeepSearching = std::function<bool(std::uint64_t bytesSearched)>;
    // The first position (0 the snapshot's first) where `folded` (already folded by `fold`, line breaks
    // as U+2029) matches the text folded by `fold`; -1 when there is none (also for an empty word), and
    // nothing when `keepSearching` stopped it.
    std::optional<std::int64_t> find(std::u16string_view folded, FoldTable fold,
                                     const KeepSearching& keepSearching = {}, SearchBlocks blocks = {}) const;
    // The same, the first match at or after position `minimum`: a snapshot taken from the second half of
    // a character beyond U+FFFF starts at the character's first half, position 0, and a search from
    // where it was taken asks for 1.
    std::optional<std::int64_t> findFrom(std::u16string_view folded, std::uint64_t minimum, FoldTable fold,
                                         const KeepSearching& keepSearching = {}, SearchBlocks blocks = {}) const;

private:
    friend class TextModel;
    friend class PieceSearch;
    const char* bytesOf(const Piece& piece) const;
    TextEncoding encodingOf(const Piece& piece) const;

    std::shared_ptr<const OriginalBytes> m_original;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::string m_added; // only the bytes the pieces use, their offsets into this
    std::vector<Piece> m_pieces;
};

} // namespace platform::text
