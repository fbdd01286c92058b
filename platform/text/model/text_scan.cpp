/*
 * Turns raw UTF-8 or Latin-1 bytes into the position arithmetic of the text model and back,
 * without keeping any state. In both counting and lookup a CR LF pair is one position and a
 * character beyond U+FFFF is two, so countBytes() and byteOffsetOfUnit() have to agree. Decoding
 * differs: it writes CR and LF as two units. The UTF-8 paths expect input that starts on a
 * character, which chunkEnd() preserves when text is cut. The SSE2 blocks only speed up scalar
 * loops that also finish the tail.
 */
#include "platform/text/model/text_scan.h"

#include "platform/core/utf8.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::text {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Reads the length from the lead byte alone, so it is meaningful only at the start of a character
// in valid UTF-8; a continuation byte passed by mistake would report 2.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead < 0xe0)
        return 2;
    if (lead < 0xf0)
        return 3;
    return 4;
}

// Bits set in a 16-bit mask, without the library call that a plain x86-64 build makes of popcount.
inline unsigned bitCount16(unsigned v) {
    // Adds neighbouring bits in parallel: pairs, then nibbles, then bytes. For 0x8001 the steps
    // give 0x4001, 0x1001, 0x0101 and finally 2. The last mask keeps five bits because the result
    // can be 16.
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0f0fu;
    return (v + (v >> 8)) & 0x1fu;
}

struct Tally {
    std::uint64_t continuations = 0, fourByteLeads = 0, wideLeads = 0, lineFeeds = 0, carriageReturns = 0,
                  crlf = 0;
};

// Takes `size` apart from `to` because the CR LF test may look at the byte after the counted
// range, but never past the buffer.
void tallyScalar(const unsigned char* p, std::size_t from, std::size_t to, std::size_t size, Tally& t) {
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char b = p[i];
        t.continuations += isContinuation(b);
        t.fourByteLeads += b >= 0xf0;
        // Leads from 0xc4 up start characters from U+0100, the first that Latin-1 cannot hold;
        // U+00FF is still 0xc3 0xbf.
        t.wideLeads += b >= 0xc4;
        t.lineFeeds += b == '\n';
        t.carriageReturns += b == '\r';
        t.crlf += b == '\r' && i + 1 < size && p[i + 1] == '\n';
    }
}

} // namespace

// Derives the counts from byte tallies instead of decoding. For "a", CR LF, U+00E9 and U+1F600 in
// UTF-8 there are 9 bytes, 4 continuations, 1 four-byte lead and 1 pair: 9 - 4 + 1 - 1 = 5 units,
// with 1 break and 1 wide character. Validity is not checked here.
Counts countBytes(const char* bytes, std::size_t size, TextEncoding encoding) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    Tally t;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each kind counted in byte lanes (a compare gives -1 per hit, subtracted),
    // the lanes summed before they can overflow. The CR LF test reads one byte ahead, so the last block
    // is left to the scalar loop.
    const __m128i continuationEnd = _mm_set1_epi8(static_cast<char>(0xc0)); // signed: 0x80..0xbf below it
    const __m128i fourByteFloor = _mm_set1_epi8(static_cast<char>(0xef));
    const __m128i wideFloor = _mm_set1_epi8(static_cast<char>(0xc3));
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    auto total = [&](__m128i lanes) {
        // Sums each half of the register into its own 64-bit lane. A half reaches at most 8 * 255
        // = 2040, so reading the low 32 bits loses nothing.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    };
    while (i + 17 <= size) {
        __m128i lf = zero, cr = zero, crlf = zero, continuation = zero, fourByte = zero, wide = zero;
        // A byte lane gains at most one per round, so 255 rounds are the most it can hold before
        // wrapping to zero.
        for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i isLf = _mm_cmpeq_epi8(block, lineFeed);
            const __m128i isCr = _mm_cmpeq_epi8(block, carriageReturn);
            lf = _mm_sub_epi8(lf, isLf);
            cr = _mm_sub_epi8(cr, isCr);
            crlf = _mm_sub_epi8(crlf, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lineFeed)));
            // The comparisons are signed: ASCII is positive and would also pass as greater than
            // 0xef or 0xc3, which are negative. This mask leaves it out.
            const __m128i nonAscii = _mm_cmplt_epi8(block, zero);
            continuation = _mm_sub_epi8(continuation, _mm_cmplt_epi8(block, continuationEnd));
            fourByte = _mm_sub_epi8(fourByte, _mm_and_si128(nonAscii, _mm_cmpgt_epi8(block, fourByteFloor)));
            wide = _mm_sub_epi8(wide, _mm_and_si128(nonAscii, _mm_cmpgt_epi8(block, wideFloor)));
        }
        t.lineFeeds += total(lf);
        t.carriageReturns += total(cr);
        t.crlf += total(crlf);
        t.continuations += total(continuation);
        t.fourByteLeads += total(fourByte);
        t.wideLeads += total(wide);
    }
#endif
    tallyScalar(p, i, size, size, t);

    Counts counts;
    counts.bytes = size;
    // A CR LF pair was tallied once as a line feed and once as a carriage return, so one of the
    // two is taken off.
    counts.breaks = t.lineFeeds + t.carriageReturns - t.crlf;
    if (encoding == TextEncoding::Latin1) {
        counts.units = size - t.crlf;
    } else {
        counts.units = size - t.continuations + t.fourByteLeads - t.crlf;
        counts.wide = t.wideLeads;
    }
    return counts;
}

// Skips ASCII in blocks and checks each other sequence in full. Empty input is valid, and a
// sequence cut off by the end of the buffer has to make sequenceAt() return 0 to be refused.
bool isValidUtf8(const char* bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        while (i + 16 <= size &&
               _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) == 0)
            i += 16;
        // The block loop can land exactly on the end, where reading p[i] would go past the buffer.
        if (i == size)
            break;
#endif
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = utf8::sequenceAt(p, i, size, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Finds the byte where position `units` begins, or `size` when the text has fewer positions. In
// "a", CR, LF, "b", position 2 is byte 3. The second half of a surrogate pair gives the start of
// its character.
std::size_t byteOffsetOfUnit(const char* bytes, std::size_t size, TextEncoding encoding, std::uint64_t units) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    std::uint64_t at = 0;
#if defined(__SSE2__)
    // Whole blocks of sixteen bytes while the position lies beyond them: a block holds 16 positions
    // less its continuation bytes and CR LF pairs, plus one for each character beyond U+FFFF. A block
    // must not end inside a character or between CR and LF, so the one that does is left to the loop
    // below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i continuationEnd = _mm_set1_epi8(static_cast<char>(0xc0));
    const __m128i fourByteFloor = _mm_set1_epi8(static_cast<char>(0xef));
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (i + 17 <= size && at + 16 <= units) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        unsigned continuation = 0, fourByte = 0;
        // In Latin-1 the high bytes are whole characters, so both masks stay zero and only CR LF
        // pairs shorten the block.
        if (encoding == TextEncoding::Utf8 && _mm_movemask_epi8(block) != 0) {
            continuation = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, continuationEnd)));
            fourByte = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmplt_epi8(block, zero), _mm_cmpgt_epi8(block, fourByteFloor))));
        }
        const unsigned crlf = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(block, carriageReturn), _mm_cmpeq_epi8(next, lineFeed))));
        // Byte i + 16 is readable because the loop requires 17 bytes from i.
        const bool endsInside = (encoding == TextEncoding::Utf8 && (p[i + 16] & 0xc0) == 0x80) ||
                                (p[i + 15] == '\r' && p[i + 16] == '\n');
        if (endsInside)
            break;
        const std::uint64_t blockUnits = 16 - bitCount16(continuation) + bitCount16(fourByte) - bitCount16(crlf);
        if (at + blockUnits > units)
            break;
        at += blockUnits;
        i += 16;
    }
#endif
    while (i < size && at < units) {
        std::size_t length = 1;
        std::uint64_t width = 1;
        if (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') {
            length = 2;
        } else if (encoding == TextEncoding::Utf8 && p[i] >= 0x80) {
            length = sequenceLength(p[i]);
            width = length == 4 ? 2 : 1;
        }
        if (at + width > units)
            break; // inside a character beyond U+FFFF: its start
        at += width;
        i += length;
    }
    // A four-byte lead near the end of a truncated buffer can step past it, so the result is
    // capped.
    return i < size ? i : size;
}

// Returns the byte after break number `n`, counted from zero, or `size` when there are too few. In
// "a", LF, "b", CR, LF, "c", n = 0 gives 2 and n = 1 gives 5.
std::size_t byteOffsetAfterBreak(const char* bytes, std::size_t size, std::uint64_t n) {
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < size;) {
        const void* lf = std::memchr(bytes + i, '\n', size - i);
        // The CR search stops at the LF just found, so a CR found here is the earlier break and
        // takes precedence.
        const void* cr = std::memchr(bytes + i, '\r', (lf ? static_cast<const char*>(lf) : bytes + size) - (bytes + i));
        const char* hit = static_cast<const char*>(cr ? cr : lf);
        if (!hit)
            return size;
        std::size_t after = static_cast<std::size_t>(hit - bytes) + 1;
        if (*hit == '\r' && after < size && bytes[after] == '\n')
            ++after;
        if (seen++ == n)
            return after;
        i = after;
    }
    return size;
}

// Picks a cut at or slightly after `wanted` bytes, moving it forward so that no character or CR LF
// pair is split and the counts of the chunks can be added. Since p[end - 1] is read, start +
// wanted must be above zero.
std::size_t chunkEnd(const char* bytes, std::size_t size, std::size_t start, std::size_t wanted,
                     TextEncoding encoding) {
    std::size_t end = start + wanted;
    if (end >= size)
        return size;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (encoding == TextEncoding::Utf8) {
        while (end < size && isContinuation(p[end]))
            ++end;
    }
    if (end < size && p[end] == '\n' && p[end - 1] == '\r')
        ++end;
    return end;
}

// Decodes the one position at `offset`, which must be below `size`, and returns the bytes it
// takes. units[1] is zero unless there is a surrogate pair; a CR LF pair takes two bytes but
// yields only the CR.
std::size_t unitsAt(const char* bytes, std::size_t size, std::size_t offset, TextEncoding encoding,
                    char16_t units[2]) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = p[offset];
    units[1] = 0;
    if (lead == '\r' && offset + 1 < size && p[offset + 1] == '\n') {
        units[0] = u'\r';
        return 2;
    }
    if (encoding == TextEncoding::Latin1 || lead < 0x80) {
        units[0] = lead;
        return 1;
    }
    char32_t codePoint = 0;
    std::size_t length = utf8::sequenceAt(p, offset, size, codePoint);
    if (length == 0) { // not ours to hold, but never read past the bytes
        units[0] = 0xfffd;
        return 1;
    }
    if (codePoint > 0xffff) {
        // U+1F600 leaves 0xf600 after the subtraction: the top bits give 0xd83d and the low ten
        // 0xde00.
        units[0] = static_cast<char16_t>(0xd800 + ((codePoint - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xdc00 + ((codePoint - 0x10000) & 0x3ff));
    } else {
        units[0] = static_cast<char16_t>(codePoint);
    }
    return length;
}

// `out` needs room for `size` units, since no byte yields more than one; no terminator is written.
// The result can be longer than the units countBytes() reports, as both halves of CR LF are
// written.
std::size_t decodeUtf16(const char* bytes, std::size_t size, TextEncoding encoding, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    char16_t* const start = out;
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Sixteen bytes widen to sixteen units: every Latin-1 block, and UTF-8 blocks of ASCII.
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // The loop below then decodes one character, and blocks are tried again from the byte
            // after it.
            if (encoding == TextEncoding::Utf8 && _mm_movemask_epi8(block) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
            out += 16;
            i += 16;
        }
        if (i == size)
            break;
#endif
        if (encoding == TextEncoding::Latin1 || p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        char16_t units[2];
        i += unitsAt(bytes, size, i, encoding, units);
        *out++ = units[0];
        if (units[1] != 0)
            *out++ = units[1];
    }
    return static_cast<std::size_t>(out - start);
}

void appendUtf16(const char* bytes, std::size_t size, TextEncoding encoding, std::u16string& out) {
    const std::size_t at = out.size();
    // Grows to the upper bound of one unit per byte so decoding can write in place, then trims to
    // what was written.
    out.resize(at + size);
    out.resize(at + decodeUtf16(bytes, size, encoding, out.data() + at));
}

void appendLatin1AsUtf8(const char* bytes, std::size_t size, std::string& out) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            // Two bytes are enough up to 0xff: 0xe9 becomes 0xc3 0xa9.
            out.push_back(static_cast<char>(0xc0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
        }
    }
}

// Joins surrogate pairs into one code point before encoding. A surrogate without its partner has
// no UTF-8 form and becomes a question mark. The reservation is only a first guess, as a unit may
// need up to three bytes.
void appendUtf8(const char16_t* text, std::size_t size, std::string& out) {
    out.reserve(out.size() + size);
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        char32_t codePoint = unit;
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < size && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (unit >= 0xd800 && unit <= 0xdfff) {
            out.push_back('?');
            continue;
        }
        utf8::append(out, codePoint);
    }
}

// Products of a byte count and a line count may pass 64 bits.
__extension__ using Wide = unsigned __int128;

std::uint64_t pendingLineStart(const Counts& counts, std::uint64_t k) {
    if (counts.breaks == 0)
        return 0;
    return static_cast<std::uint64_t>(Wide(k) * counts.bytes / counts.breaks);
}

// The inverse of pendingLineStart(), and it must round to match. With 10 bytes and 3 breaks the
// lines start at 3, 6 and 10; byte 2 gives 8 / 10 = 0 and byte 3 gives 11 / 10 = 1.
std::uint64_t pendingBreaksBefore(const Counts& counts, std::uint64_t byte) {
    if (counts.bytes == 0)
        return 0;
    // The lines m >= 1 that start at or before `byte`: m * bytes / breaks < byte + 1.
    const Wide m = (Wide(byte + 1) * counts.breaks - 1) / counts.bytes;
    // The cap covers bytes past the end, and also zero breaks, where the subtraction wraps to a
    // huge value and the answer must be 0.
    return static_cast<std::uint64_t>(m < counts.breaks ? m : counts.breaks);
}

} // namespace platform::text
