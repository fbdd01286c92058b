#include "platform/text/model/region_scan.h"

#include "platform/text/model/original_bytes.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace platform::text {

namespace {

// The pieces: as those of a file in memory (see text_model.cpp), and short enough for one block.
constexpr std::size_t kPieceBytes = 16 * 1024;
static_assert(kPieceBytes + 4 <= OriginalBytes::kLongestPiece);
// Bytes read past a region's end, to find where its last character ends.
constexpr std::size_t kLookAhead = 4;
// A region read with pauses is read in steps of this.
constexpr std::size_t kReadStep = 1024 * 1024;

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Where the region that nominally starts at `at` (an offset into `bytes`) really starts: on the first
// byte of a character, never between CR and LF. A valid UTF-8 character has at most three bytes after
// its first; looking no further keeps the answer the same for both regions that share the cut.
std::size_t cutAt(const unsigned char* bytes, std::size_t at, std::size_t end, bool atFileStart,
                  TextEncoding encoding) {
    if (atFileStart || at >= end)
        return std::min(at, end);
    std::size_t cut = at;
    if (encoding == TextEncoding::Utf8) {
        while (cut < end && cut < at + 3 && isContinuation(bytes[cut]))
            ++cut;
    }
    if (cut < end && bytes[cut] == '\n' && bytes[cut - 1] == '\r')
        ++cut;
    return cut;
}

} // namespace

Result<bool> readFully(int descriptor, char* into, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(descriptor, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error(errno, "");
        if (n == 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t RegionScanner::regionSize(std::size_t wanted) {
    return wanted == 0 ? kUsualRegionBytes : std::max(wanted, kPieceBytes);
}

RegionScanner::RegionScanner(int descriptor, std::uint64_t size, TextEncoding encoding, std::size_t regionBytes)
    : m_descriptor(descriptor), m_size(size), m_encoding(encoding), m_regionBytes(regionSize(regionBytes)),
      m_regions(static_cast<std::size_t>((size + m_regionBytes - 1) / m_regionBytes)) {}

Result<bool> RegionScanner::scan(std::size_t index, ScannedRegion& out) {
    if (!m_buffer)
        m_buffer.reset(new char[m_regionBytes + kLookAhead + 1]);
    out.index = index;
    out.pieces.clear();
    const std::uint64_t nominal = static_cast<std::uint64_t>(index) * m_regionBytes;
    const std::uint64_t readFrom = nominal == 0 ? 0 : nominal - 1; // the byte before, for a CR
    const std::uint64_t readTo = std::min<std::uint64_t>(m_size, nominal + m_regionBytes + kLookAhead);
    const auto length = static_cast<std::size_t>(readTo - readFrom);
    for (std::size_t at = 0; at < length;) {
        const std::size_t step = m_pause ? std::min(kReadStep, length - at) : length - at;
        if (m_pause)
            m_pause();
        if (!TRY(readFully(m_descriptor, m_buffer.get() + at, step, readFrom + at)))
            return Error(ESTALE, ""); // cut short while we read it
        at += step;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.get());
    const auto base = static_cast<std::size_t>(nominal - readFrom);
    const std::size_t from = cutAt(bytes, base, length, nominal == 0, m_encoding);
    const std::size_t to = nominal + m_regionBytes >= m_size ? length
                                                             : cutAt(bytes, base + m_regionBytes, length, false, m_encoding);
    out.from = readFrom + from;
    out.to = readFrom + to;
    const char* chars = m_buffer.get();
    if (m_encoding == TextEncoding::Utf8 && !isValidUtf8(chars + from, to - from))
        return false;
    out.pieces.reserve((to - from) / kPieceBytes + 1);
    for (std::size_t start = from; start < to;) {
        const std::size_t end = chunkEnd(chars, to, start, kPieceBytes, m_encoding);
        Piece piece;
        piece.source = Piece::Original;
        piece.offset = readFrom + start;
        piece.counts = countBytes(chars + start, end - start, m_encoding);
        out.pieces.push_back(piece);
        start = end;
    }
    return true;
}

} // namespace platform::text
