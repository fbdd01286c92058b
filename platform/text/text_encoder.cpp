/*
 * Turns UTF-16 text, handed over in pieces, into the bytes of a file, with each line break
 * rewritten in the chosen style. encode() picks the loop for the encoding; where SSE2 is there,
 * both loops let copyPlainRun() move stretches of plain units and handle singly the unit it
 * stopped at. A high surrogate that ends a piece is carried over to the next, so pieces must come
 * in text order, with finish() after the last.
 */
#include "platform/text/text_encoder.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr char kUnpairedSurrogate = '?'; // what QString::toUtf8 writes for one

bool isLineBreak(char16_t unit) {
    return unit == QChar::ParagraphSeparator || unit == u'\n' || unit == u'\r';
}

#if defined(__SSE2__)
// Copies the units before the first one that is at or above `limit` (0x80 or 0x100) or a line break
// that the style writes differently (the one it writes as itself, a line feed for LF, goes through as
// it is), sixteen at a time. May store up to sixteen bytes past what it returns as written: the caller's
// room for maxBytesFor() holds them.
const char16_t* copyPlainRun(const char16_t* in, const char16_t* end, char*& out, char16_t limit,
                             LineBreakStyle lineBreaks) {
    // The limit must be a power of two: 0x80 gives the mask 0xff80 and 0x100 gives 0xff00, so a
    // unit is below the limit exactly when the masked value is zero.
    const __m128i high = _mm_set1_epi16(static_cast<short>(static_cast<char16_t>(~(limit - 1))));
    const __m128i zero = _mm_setzero_si128();
    // -1 compares equal only to the unit 0xffff, which `inside` rejects anyway, so the style's own
    // break counts as plain. For CrLf both breaks stop the run.
    const __m128i lineFeed = _mm_set1_epi16(lineBreaks == LineBreakStyle::Lf ? -1 : '\n');
    const __m128i carriageReturn = _mm_set1_epi16(lineBreaks == LineBreakStyle::Cr ? -1 : '\r');
    // A bit pair per unit that is to be copied as it is.
    auto plainMask = [&](__m128i units) {
        const __m128i inside = _mm_cmpeq_epi16(_mm_and_si128(units, high), zero);
        const __m128i breaks =
            _mm_or_si128(_mm_cmpeq_epi16(units, lineFeed), _mm_cmpeq_epi16(units, carriageReturn));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(breaks, inside)));
    };
    while (end - in >= 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
        const unsigned plain = plainMask(first) | (plainMask(second) << 16);
        // Stored before the mask is looked at; bytes from the first unit that is not plain onwards
        // are meaningless and are overwritten, as `out` moves only past the good ones.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
        if (plain != 0xffffffffu) {
            // Two mask bits stand for each unit: if unit 5 is the first not plain, the lowest
            // clear bit is 10, and 10 / 2 = 5 units are kept.
            const int copied = __builtin_ctz(~plain) / 2;
            in += copied;
            out += copied;
            break;
        }
        in += 16;
        out += 16;
    }
    return in;
}
#endif

} // namespace

TextEncoder::TextEncoder(TextEncoding encoding, LineBreakStyle lineBreaks)
    : m_encoding(encoding), m_lineBreaks(lineBreaks) {}

char* TextEncoder::encode(QStringView piece, char* out) {
    const auto* in = reinterpret_cast<const char16_t*>(piece.data());
    const char16_t* end = in + piece.size();
    return m_encoding == TextEncoding::Latin1 ? encodeLatin1(in, end, out) : encodeUtf8(in, end, out);
}

char* TextEncoder::finish(char* out) {
    if (m_pendingHighSurrogate != 0)
        *out++ = kUnpairedSurrogate;
    m_pendingHighSurrogate = 0;
    return out;
}

char* TextEncoder::lineBreak(char* out) const {
    switch (m_lineBreaks) {
    case LineBreakStyle::CrLf:
        *out++ = '\r';
        *out++ = '\n';
        break;
    case LineBreakStyle::Cr:
        *out++ = '\r';
        break;
    case LineBreakStyle::Lf:
        *out++ = '\n';
        break;
    }
    return out;
}

char* TextEncoder::encodeLatin1(const char16_t* in, const char16_t* end, char* out) {
    while (in != end) {
#if defined(__SSE2__)
        in = copyPlainRun(in, end, out, 0x100, m_lineBreaks);
        if (in == end)
            break;
#endif
        // The cast keeps the low eight bits only, so it relies on the text having passed
        // fitsLatin1AsDocumentText(); the paragraph separator is above 0xff but is caught as a
        // line break first.
        const char16_t unit = *in++;
        if (isLineBreak(unit))
            out = lineBreak(out);
        else
            *out++ = static_cast<char>(unit);
    }
    return out;
}

char* TextEncoder::encodeUtf8(const char16_t* in, const char16_t* end, char* out) {
    while (in != end) {
#if defined(__SSE2__)
        // While a high surrogate waits, the next unit must be tested as its other half before
        // anything else is written.
        if (m_pendingHighSurrogate == 0) {
            in = copyPlainRun(in, end, out, 0x80, m_lineBreaks);
            if (in == end)
                break;
        }
#endif
        const char16_t unit = *in++;
        if (m_pendingHighSurrogate != 0) {
            if (QChar::isLowSurrogate(unit)) {
                // For example 0xd83d and 0xde00 join to 0x1f600, written as f0 9f 98 80.
                const char32_t code = QChar::surrogateToUcs4(m_pendingHighSurrogate, unit);
                m_pendingHighSurrogate = 0;
                *out++ = static_cast<char>(0xf0 | (code >> 18));
                *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
                *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                *out++ = static_cast<char>(0x80 | (code & 0x3f));
                continue;
            }
            // The waiting surrogate has no partner: its '?' goes out first, then the current unit
            // is encoded below as usual.
            out = finish(out);
        }
        if (unit < 0x80 && unit != u'\n' && unit != u'\r') {
            *out++ = static_cast<char>(unit);
        } else if (isLineBreak(unit)) {
            out = lineBreak(out);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xc0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit)) {
            // Nothing is written yet; the other half may come with the next piece.
            m_pendingHighSurrogate = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            *out++ = kUnpairedSurrogate;
        } else {
            *out++ = static_cast<char>(0xe0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (unit & 0x3f));
        }
    }
    return out;
}

bool fitsLatin1AsDocumentText(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() > 0xff && c != QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace platform
