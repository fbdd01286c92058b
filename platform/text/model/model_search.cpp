// The search of a snapshot's text (and of the model's, through a snapshot): a vectorised scan of the
// pieces' bytes for the bytes that can start a match, each start then compared unit by unit, folded,
// reading on across pieces; large texts are cut into blocks scanned on several threads.
#include "platform/text/model/text_model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::text {

namespace {

constexpr int kMaxStartBytes = 4;

// The bytes that can start a match in a piece of one encoding: the first byte of every unit that folds
// to the word's first unit. Empty (`all`) when that is no short list (the word starts inside a
// character beyond U+FFFF, or too many units fold alike): then every character is tried.
struct StartBytes {
    std::array<unsigned char, kMaxStartBytes> bytes{};
    int count = 0;
    bool all = false;

    void add(unsigned char byte) {
        for (int i = 0; i < count; ++i) {
            if (bytes[i] == byte)
                return;
        }
        if (count == kMaxStartBytes)
            all = true;
        else
            bytes[count++] = byte;
    }
};

StartBytes startBytesFor(char16_t first, FoldTable fold, TextEncoding encoding) {
    StartBytes start;
    if (first >= 0xd800 && first <= 0xdfff) {
        start.all = true;
        return start;
    }
    for (std::uint32_t unit = 0; unit < 0x10000 && !start.all; ++unit) {
        if (fold[unit] != first || (unit >= 0xd800 && unit <= 0xdfff))
            continue;
        if (encoding == TextEncoding::Latin1) {
            if (unit <= 0xff)
                start.add(static_cast<unsigned char>(unit));
        } else if (unit < 0x80) {
            start.add(static_cast<unsigned char>(unit));
        } else if (unit < 0x800) {
            start.add(static_cast<unsigned char>(0xc0 | (unit >> 6)));
        } else {
            start.add(static_cast<unsigned char>(0xe0 | (unit >> 12)));
        }
    }
    return start;
}

// Offset of the next byte from `offset` that is one of `start`, or `size`.
std::size_t nextStart(const unsigned char* bytes, std::size_t size, std::size_t offset, const StartBytes& start) {
#if defined(__SSE2__)
    __m128i wanted[kMaxStartBytes];
    for (int i = 0; i < kMaxStartBytes; ++i)
        wanted[i] = _mm_set1_epi8(static_cast<char>(start.bytes[i % start.count]));
    for (; offset + 16 <= size; offset += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, wanted[0]), _mm_cmpeq_epi8(block, wanted[1])),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, wanted[2]), _mm_cmpeq_epi8(block, wanted[3])));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return offset + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; offset < size; ++offset) {
        for (int i = 0; i < start.count; ++i) {
            if (bytes[offset] == start.bytes[i])
                return offset;
        }
    }
    return size;
}

// The word's first unit, in each encoding a piece can have.
struct StartsByEncoding {
    StartBytes utf8, latin1;
    const StartBytes& of(TextEncoding encoding) const { return encoding == TextEncoding::Latin1 ? latin1 : utf8; }
};

} // namespace

// One search of a snapshot's pieces. The pieces are cut into spans of at most kSpanBytes (a loaded
// file's pieces are smaller; a long text pasted in is one piece), and the spans into blocks; each block
// is scanned for the first match that starts in it, reading on past the block's end (and the piece's) to
// compare the rest.
class PieceSearch {
public:
    static constexpr std::size_t kSpanBytes = 64 * 1024;

    struct Span {
        std::size_t piece;
        std::size_t from, to; // bytes of the piece
        std::uint64_t unitsBefore;
    };

    PieceSearch(const TextSnapshot& snapshot, const std::vector<Piece>& pieces, std::u16string_view folded,
                FoldTable fold, std::uint64_t minimum)
        : m_snapshot(snapshot), m_pieces(pieces), m_folded(folded), m_fold(fold), m_minimum(minimum),
          m_starts{startBytesFor(folded.front(), fold, TextEncoding::Utf8),
                   startBytesFor(folded.front(), fold, TextEncoding::Latin1)} {
        m_spans.reserve(pieces.size());
        std::uint64_t units = 0;
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            const Piece& piece = pieces[index];
            if (piece.counts.bytes <= kSpanBytes) {
                m_spans.push_back({index, 0, piece.counts.bytes, units});
                units += piece.counts.units;
                continue;
            }
            const char* bytes = snapshot.bytesOf(piece);
            const TextEncoding encoding = snapshot.encodingOf(piece);
            for (std::size_t from = 0; from < piece.counts.bytes;) {
                const std::size_t to = chunkEnd(bytes, piece.counts.bytes, from, kSpanBytes, encoding);
                m_spans.push_back({index, from, to, units});
                units += countBytes(bytes + from, to - from, encoding).units;
                from = to;
            }
        }
    }

    const std::vector<Span>& spans() const { return m_spans; }

    // The first match at or after `minimum` starting in spans [first, last); -1 when there is none, or
    // when `abandon()`, asked after each span that held none, turned true first.
    template <class Abandon>
    std::int64_t inSpans(std::size_t first, std::size_t last, const Abandon& abandon) const {
        for (std::size_t index = first; index < last; ++index) {
            const std::int64_t found = inSpan(m_spans[index]);
            if (found >= 0)
                return found;
            if (abandon())
                return -1;
        }
        return -1;
    }

private:
    std::int64_t inSpan(const Span& span) const {
        const Piece& piece = m_pieces[span.piece];
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_snapshot.bytesOf(piece));
        const std::size_t size = piece.counts.bytes;
        const TextEncoding encoding = m_snapshot.encodingOf(piece);
        const StartBytes& start = m_starts.of(encoding);
        if (!start.all && start.count == 0)
            return -1; // no byte of this encoding can start the word (Latin-1 holds no such character)
        std::size_t offset = span.from;
        while (offset < span.to) {
            std::size_t candidate = offset;
            if (!start.all) {
                candidate = nextStart(bytes, span.to, offset, start);
                if (candidate == span.to)
                    break;
            }
            char16_t units[2];
            const std::size_t length =
                unitsAt(reinterpret_cast<const char*>(bytes), size, candidate, encoding, units);
            offset = candidate + (start.all ? length : 1);
            const bool lineFeedOfCrLf = bytes[candidate] == '\n' && candidate > 0 && bytes[candidate - 1] == '\r';
            const bool continuation = encoding == TextEncoding::Utf8 && (bytes[candidate] & 0xc0) == 0x80;
            if (lineFeedOfCrLf || continuation)
                continue;
            for (int skip = 0; skip < (units[1] != 0 ? 2 : 1); ++skip) {
                const bool matches = matchesAt(span.piece, candidate, skip);
                // A long word read on through the following pieces may have let this piece's block go.
                bytes = reinterpret_cast<const unsigned char*>(m_snapshot.bytesOf(piece));
                if (!matches)
                    continue;
                const std::uint64_t position =
                    span.unitsBefore +
                    countBytes(reinterpret_cast<const char*>(bytes) + span.from, candidate - span.from, encoding).units +
                    skip;
                if (position >= m_minimum)
                    return static_cast<std::int64_t>(position);
            }
        }
        return -1;
    }

    // Compares the word with the text from byte `offset` of piece `index` on, `skip` units into the
    // character there (1 to start on the second half of a character beyond U+FFFF).
    bool matchesAt(std::size_t index, std::size_t offset, int skip) const {
        std::size_t matched = 0;
        for (; index < m_pieces.size(); ++index, offset = 0) {
            const Piece& piece = m_pieces[index];
            const char* bytes = m_snapshot.bytesOf(piece);
            const std::size_t size = piece.counts.bytes;
            const TextEncoding encoding = m_snapshot.encodingOf(piece);
            while (offset < size) {
                char16_t units[2];
                offset += unitsAt(bytes, size, offset, encoding, units);
                for (int u = skip; u < 2 && (u == 0 || units[1] != 0); ++u) {
                    if (m_fold[units[u]] != m_folded[matched])
                        return false;
                    if (++matched == m_folded.size())
                        return true;
                }
                skip = 0;
            }
        }
        return false;
    }

    const TextSnapshot& m_snapshot;
    const std::vector<Piece>& m_pieces;
    std::u16string_view m_folded;
    FoldTable m_fold;
    std::uint64_t m_minimum;
    StartsByEncoding m_starts;
    std::vector<Span> m_spans;
};

std::uint64_t TextSnapshot::byteSize() const {
    std::uint64_t bytes = 0;
    for (const Piece& piece : m_pieces)
        bytes += piece.counts.bytes;
    return bytes;
}

std::optional<std::int64_t> TextSnapshot::find(std::u16string_view folded, FoldTable fold,
                                               const KeepSearching& keepSearching, SearchBlocks blocks) const {
    return findFrom(folded, 0, fold, keepSearching, blocks);
}

// Blocks are handed out in order, so when one finds a match every block before it has been taken: the
// blocks after it are given up, those before it are finished, and the lowest block's match is the first.
std::optional<std::int64_t> TextSnapshot::findFrom(std::u16string_view folded, std::uint64_t minimum, FoldTable fold,
                                                   const KeepSearching& keepSearching, SearchBlocks blocks) const {
    if (folded.empty() || m_pieces.empty())
        return -1;
    const PieceSearch search(*this, m_pieces, folded, fold, minimum);
    const std::vector<PieceSearch::Span>& spans = search.spans();
    const std::size_t perBlock = std::max<std::size_t>(blocks.spans, 1);
    const std::size_t blockCount = (spans.size() + perBlock - 1) / perBlock;
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(
        blockCount, blocks.threads != 0 ? blocks.threads : std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));

    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::atomic<std::size_t> nextBlock{0};
    std::atomic<std::size_t> firstFound{none};
    std::atomic<std::uint64_t> searched{0};
    std::atomic<bool> stopped{false};
    std::vector<std::int64_t> found(blockCount, -1);
    const auto work = [&] {
        for (;;) {
            const std::size_t block = nextBlock.fetch_add(1);
            if (block >= blockCount || block > firstFound.load() || stopped.load(std::memory_order_relaxed))
                return;
            const std::size_t first = block * perBlock;
            const std::size_t last = std::min(spans.size(), first + perBlock);
            std::size_t index = first;
            // After each span: the progress, and whether to go on.
            const auto abandon = [&] {
                const std::uint64_t bytes = spans[index].to - spans[index].from;
                ++index;
                const std::uint64_t sofar = searched.fetch_add(bytes) + bytes;
                if (keepSearching && !keepSearching(sofar))
                    stopped.store(true);
                return block > firstFound.load(std::memory_order_relaxed) || stopped.load(std::memory_order_relaxed);
            };
            found[block] = search.inSpans(first, last, abandon);
            if (found[block] >= 0) {
                std::size_t seen = firstFound.load();
                while (block < seen && !firstFound.compare_exchange_weak(seen, block)) {
                }
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (stopped.load())
        return std::nullopt;
    const std::size_t block = firstFound.load();
    return block == none ? -1 : found[block];
}

std::int64_t TextModel::find(std::u16string_view folded, std::uint64_t from, FoldTable fold) const {
    if (folded.empty() || from >= length())
        return -1;
    // The snapshot starts on a character's first unit: `from` may be the second half of one beyond
    // U+FFFF, where a word that starts with a lone surrogate can match.
    const std::uint64_t startByte = byteOfUnit(from);
    const std::uint64_t startUnit = unitOfByte(startByte);
    const std::int64_t found = *snapshot(startUnit, length()).findFrom(folded, from - startUnit, fold, {}, {});
    return found < 0 ? -1 : found + static_cast<std::int64_t>(startUnit);
}

} // namespace platform::text
