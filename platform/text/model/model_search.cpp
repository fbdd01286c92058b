// TextModel::find: a vectorised scan of the pieces' bytes for the bytes that can start a match, each
// start then compared unit by unit, folded, reading on across pieces.
#include "platform/text/model/text_model.h"

#include <array>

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

} // namespace

std::int64_t TextModel::find(std::u16string_view folded, std::uint64_t from, FoldTable fold) const {
    if (folded.empty() || from >= length())
        return -1;
    const StartBytes startsByEncoding[2] = {startBytesFor(folded.front(), fold, TextEncoding::Utf8),
                                            startBytesFor(folded.front(), fold, TextEncoding::Latin1)};

    // Compares the word with the text from byte `offset` of `piece` on, `skip` units into the character
    // there (1 to start on the second half of a character beyond U+FFFF).
    auto matchesAt = [&](Piece piece, std::uint64_t pieceStart, std::size_t offset, int skip) {
        std::size_t matched = 0;
        for (;;) {
            const char* bytes = bytesOf(piece);
            const std::size_t size = piece.counts.bytes;
            const TextEncoding encoding = encodingOf(piece);
            while (offset < size) {
                char16_t units[2];
                offset += unitsAt(bytes, size, offset, encoding, units);
                for (int u = skip; u < 2 && (u == 0 || units[1] != 0); ++u) {
                    if (fold[units[u]] != folded[matched])
                        return false;
                    if (++matched == folded.size())
                        return true;
                }
                skip = 0;
            }
            pieceStart += size;
            if (pieceStart >= byteSize())
                return false;
            piece = m_tree.atByte(pieceStart).piece;
            offset = 0;
        }
    };

    const std::uint64_t startByte = byteOfUnit(from);
    std::int64_t found = -1;
    m_tree.forEachFrom(startByte, [&](const Piece& piece, const Counts& before) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(bytesOf(piece));
        const std::size_t size = piece.counts.bytes;
        const TextEncoding encoding = encodingOf(piece);
        const StartBytes& start = startsByEncoding[encoding == TextEncoding::Latin1 ? 1 : 0];
        if (!start.all && start.count == 0)
            return true; // no byte of this encoding can start the word (Latin-1 holds no such character)
        std::size_t offset = startByte > before.bytes ? startByte - before.bytes : 0;
        auto positionOf = [&](std::size_t at, int skip) {
            return before.units + countBytes(bytesOf(piece), at, encoding).units + skip;
        };
        while (offset < size) {
            std::size_t candidate = offset;
            if (!start.all) {
                candidate = nextStart(bytes, size, offset, start);
                if (candidate == size)
                    break;
            }
            char16_t units[2];
            const std::size_t length = unitsAt(bytesOf(piece), size, candidate, encoding, units);
            offset = candidate + (start.all ? length : 1);
            const bool lineFeedOfCrLf = bytes[candidate] == '\n' && candidate > 0 && bytes[candidate - 1] == '\r';
            const bool continuation = encoding == TextEncoding::Utf8 && (bytes[candidate] & 0xc0) == 0x80;
            if (lineFeedOfCrLf || continuation)
                continue;
            for (int skip = 0; skip < (units[1] != 0 ? 2 : 1); ++skip) {
                if (!matchesAt(piece, before.bytes, candidate, skip))
                    continue;
                const std::uint64_t position = positionOf(candidate, skip);
                if (position >= from) {
                    found = static_cast<std::int64_t>(position);
                    return false;
                }
            }
        }
        return true;
    });
    return found;
}

} // namespace platform::text
