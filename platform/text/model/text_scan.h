#pragma once
// The byte-level work of the text model: counting what a stretch of bytes holds, finding where its
// characters start, and decoding it. Positions count UTF-16 units, except that a line break is one
// position whatever its spelling (LF, CR LF or a lone CR); a character beyond U+FFFF is two.
//
// A stretch handed to these functions never starts inside a UTF-8 sequence and never splits a CR LF.

#include "platform/text/model/text_kinds.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::text {

struct Counts {
    std::uint64_t bytes = 0;
    std::uint64_t units = 0;  // positions, as above
    std::uint64_t breaks = 0; // line breaks
    std::uint64_t wide = 0;   // characters above U+00FF (what Latin-1 cannot hold)

    Counts& operator+=(const Counts& other) {
        bytes += other.bytes;
        units += other.units;
        breaks += other.breaks;
        wide += other.wide;
        return *this;
    }
};

// The counts of a stretch of `bytes` not scanned yet, estimated to hold about `lines` line breaks: it
// reads as that many line breaks (at least one, at most one a byte), each one position, spread evenly
// over its bytes, so that a place in it stays about as far into the file as it looks.
inline Counts pendingCounts(std::uint64_t bytes, std::uint64_t lines) {
    const std::uint64_t breaks = bytes == 0 ? 0 : lines < 1 ? 1 : lines > bytes ? bytes : lines;
    return {bytes, breaks, breaks, 0};
}
// In such a stretch: the byte where its line `k` (from 0, at most counts.breaks) starts, and the breaks
// that end before byte `byte` (at most counts.bytes). The break ending line k is the byte before line
// k + 1 starts.
std::uint64_t pendingLineStart(const Counts& counts, std::uint64_t k);
std::uint64_t pendingBreaksBefore(const Counts& counts, std::uint64_t byte);

// What the bytes hold (vectorised).
Counts countBytes(const char* bytes, std::size_t size, TextEncoding encoding);

// True when the bytes are valid UTF-8 (vectorised over runs of ASCII).
bool isValidUtf8(const char* bytes, std::size_t size);

// The byte offset of position `units` in the bytes: the start of the character holding it, so that a
// position between the two halves of a character beyond U+FFFF goes back to its start. A position past
// the end gives `size`.
std::size_t byteOffsetOfUnit(const char* bytes, std::size_t size, TextEncoding encoding, std::uint64_t units);

// The byte offset just after the n-th (from 0) line break in the bytes; `size` when there are fewer.
std::size_t byteOffsetAfterBreak(const char* bytes, std::size_t size, std::uint64_t n);

// Where a chunk of about `wanted` bytes from `start` may end: not inside a UTF-8 sequence (for UTF-8)
// and not between CR and LF.
std::size_t chunkEnd(const char* bytes, std::size_t size, std::size_t start, std::size_t wanted,
                     TextEncoding encoding);

// Decodes the bytes to UTF-16 into `out`, which has room for `size` units (no byte makes more than one
// unit); returns the units written. Line breaks come out as they are spelled (CR LF as two units).
std::size_t decodeUtf16(const char* bytes, std::size_t size, TextEncoding encoding, char16_t* out);
// The same, appended to a string.
void appendUtf16(const char* bytes, std::size_t size, TextEncoding encoding, std::u16string& out);

// Appends UTF-16 text encoded as UTF-8; a lone surrogate, which UTF-8 cannot hold, becomes '?' (as
// saving has always written one).
void appendUtf8(const char16_t* text, std::size_t size, std::string& out);

// Appends Latin-1 bytes encoded as UTF-8.
void appendLatin1AsUtf8(const char* bytes, std::size_t size, std::string& out);

// The next character of the bytes at `offset` as one or two UTF-16 units (`units[1]` 0 for one), and its
// length in bytes. A CR LF is read as one unit, '\r', two bytes long.
std::size_t unitsAt(const char* bytes, std::size_t size, std::size_t offset, TextEncoding encoding,
                    char16_t units[2]);

} // namespace platform::text
