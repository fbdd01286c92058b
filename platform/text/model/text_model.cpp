/*
 * Keeps a document as an ordered tree of pieces pointing into two buffers, the file's bytes and
 * the added bytes, so an edit moves pieces and not text. A file goes through prepare, which may
 * use several threads, then load; pending stretches are swapped for real pieces by settle.
 * Positions come in as UTF-16 units, are turned into bytes to find or cut pieces, and are turned
 * back for the answer. Edits, undo and redo all pass through replaceBytes, which keeps each CR LF
 * within one piece and raises m_generation, the key to the cached lineOf answer.
 */
#include "platform/text/model/text_model.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <thread>

namespace platform::text {

namespace {

// Pieces of a loaded file: small enough that finding a position or a line inside one is quick (every
// shown line asks), large enough that a 1 GiB file makes a tree of some 65,000.
constexpr std::size_t kChunkBytes = 16 * 1024;
// Files above this are scanned on several threads.
constexpr std::size_t kParallelBytes = 8 * 1024 * 1024;
// Where no thread can be started, the work runs when its result is asked for.
constexpr std::launch kOnAnotherThread = std::launch::async | std::launch::deferred;

// Stops at the first break, so later breaks of another spelling don't count. A CR that is the last
// byte counts as Cr, and a text with no break gives Lf.
LineBreakStyle firstLineBreak(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n')
            return LineBreakStyle::Lf;
        if (bytes[i] == '\r')
            return i + 1 < size && bytes[i + 1] == '\n' ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
    }
    return LineBreakStyle::Lf;
}

const char* spelling(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::CrLf:
        return "\r\n";
    case LineBreakStyle::Cr:
        return "\r";
    case LineBreakStyle::Lf:
        break;
    }
    return "\n";
}

// Encodes text as UTF-8 with each line break spelled `lineBreak`.
std::string encodeWithBreaks(std::u16string_view text, std::string_view lineBreak) {
    std::string out;
    // One byte a unit is the least the result can need when breaks take one byte; wider characters
    // or CR LF make it grow.
    out.reserve(text.size());
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        appendUtf8(text.data() + runStart, i - runStart, out);
        out.append(lineBreak);
        // CR LF is one break: without this step the LF would be written as a second one. With
        // lineBreak "\n", "a\r\nb\rc" becomes "a\nb\nc".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    appendUtf8(text.data() + runStart, text.size() - runStart, out);
    return out;
}

struct Chunk {
    std::size_t from, to;
};

// Cuts [0, size) into adjoining chunks, each starting where the last ended. chunkEnd picks the cut
// for the encoding, so a chunk need not be exactly kChunkBytes long. An empty text gives no
// chunks.
std::vector<Chunk> chunksOf(const char* bytes, std::size_t size, TextEncoding encoding) {
    std::vector<Chunk> chunks;
    chunks.reserve(size / kChunkBytes + 1);
    for (std::size_t start = 0; start < size;) {
        const std::size_t end = chunkEnd(bytes, size, start, kChunkBytes, encoding);
        chunks.push_back({start, end});
        start = end;
    }
    return chunks;
}

// Runs `work(first, last)` over [0, count) cut in ranges, on several threads when `parallel`.
template <class Work>
void inRanges(std::size_t count, bool parallel, const Work& work) {
    // hardware_concurrency may answer 0 when the count is unknown; the clamp makes that 1, which
    // also keeps the division below valid.
    const std::size_t threads =
        parallel ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8) : 1;
    std::vector<std::future<void>> running;
    // Rounded up so that no item is left over: 10 items on 4 threads give ranges of 3, 3, 3 and 1.
    // With a count of 0 this is 0 too, but the loop then never runs.
    const std::size_t per = (count + threads - 1) / std::max<std::size_t>(threads, 1);
    for (std::size_t first = 0; first < count; first += per)
        running.push_back(std::async(kOnAnotherThread, [&work, first, last = std::min(count, first + per)] {
            work(first, last);
        }));
    // The tasks hold `work` by reference, so they must end before this returns. get() also runs a
    // task that was deferred and passes on an exception thrown in one.
    for (auto& r : running)
        r.get();
}

} // namespace

// Both callbacks hold `this`, so the model must stay at one address: a tree copied or moved to
// another model would go on reading the first one's buffers. The empty original means m_original
// can be used before a file is loaded.
TextModel::TextModel()
    : m_original(OriginalBytes::inMemory(nullptr, 0)),
      m_tree([this](const Piece& piece) { return bytesOf(piece); },
             [this](const Piece& piece) { return encodingOf(piece); }) {}

// Handle a Pending piece before calling this, as it would be taken for an added one. A pointer
// into m_added lasts only until the next append, which may move the buffer.
const char* TextModel::bytesOf(const Piece& piece) const {
    return piece.source == Piece::Original ? m_original->at(piece.offset, piece.counts.bytes)
                                           : m_added.data() + piece.offset;
}

// A Pending piece reads as its count of line breaks, spread over its bytes (see text_scan.h).
Counts TextModel::prefixCounts(const Piece& piece, std::uint64_t local) const {
    if (piece.source == Piece::Pending) {
        const std::uint64_t breaks = pendingBreaksBefore(piece.counts, local);
        // Each pending break reads as one unit, hence the same number for units and breaks, and no
        // wide characters.
        return {local, breaks, breaks, 0};
    }
    return countBytes(bytesOf(piece), static_cast<std::size_t>(local), encodingOf(piece));
}

// Only the file's own bytes can be Latin-1. Added text is UTF-8 whatever the file was, so one
// document can mix both and each piece must be read by its own encoding.
TextEncoding TextModel::encodingOf(const Piece& piece) const {
    return piece.source == Piece::Original ? m_encoding : TextEncoding::Utf8;
}

std::vector<Piece> TextModel::piecesOf(const char* bytes, std::size_t size, Piece::Source source,
                                       TextEncoding encoding, std::uint64_t offset) {
    const std::vector<Chunk> chunks = chunksOf(bytes, size, encoding);
    // Sized before the threads start: each then writes only its own elements, with no lock and
    // nothing that could move the vector.
    std::vector<Piece> pieces(chunks.size());
    inRanges(chunks.size(), size >= kParallelBytes, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            pieces[i].source = source;
            pieces[i].offset = offset + chunks[i].from;
            pieces[i].counts = countBytes(bytes + chunks[i].from, chunks[i].to - chunks[i].from, encoding);
        }
    });
    return pieces;
}

PreparedText TextModel::prepare(std::unique_ptr<char[]> bytes, std::size_t size) {
    const char* data = bytes.get();
    // The UTF-8 check runs over the same chunks the pieces will be, in parallel for large files: a chunk
    // starts on a character's first byte, so a valid file is valid chunk by chunk.
    const std::vector<Chunk> chunks = chunksOf(data, size, TextEncoding::Utf8);
    // Relaxed order is enough, as the flag only lets the other threads stop early; the read that
    // decides the encoding comes after inRanges has waited for all of them.
    std::atomic<bool> valid = true;
    inRanges(chunks.size(), size >= kParallelBytes, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last && valid.load(std::memory_order_relaxed); ++i) {
            if (!isValidUtf8(data + chunks[i].from, chunks[i].to - chunks[i].from))
                valid = false;
        }
    });
    PreparedText prepared;
    prepared.encoding = valid ? TextEncoding::Utf8 : TextEncoding::Latin1;
    prepared.lineBreaks = firstLineBreak(data, size);
    // Cut anew and not taken from `chunks`, because those were cut as UTF-8 and the encoding may
    // have turned out to be Latin-1.
    prepared.pieces = piecesOf(data, size, Piece::Original, prepared.encoding, 0);
    prepared.original = OriginalBytes::inMemory(std::shared_ptr<const char[]>(std::move(bytes)), size);
    return prepared;
}

// Starts afresh: history, added bytes and old pieces go together, since undo steps point into both
// buffers. The loop then finds the pending stretch, which must be continuous: m_pendingFrom sums
// the scanned bytes before it, and scanned pieces after it add only their breaks.
void TextModel::load(PreparedText prepared) {
    m_original = std::move(prepared.original);
    // m_original is used without a null check elsewhere, so a missing one becomes an empty one.
    if (!m_original)
        m_original = OriginalBytes::inMemory(nullptr, 0);
    m_encoding = prepared.encoding;
    m_lineBreaks = prepared.lineBreaks;
    m_added.clear();
    m_added.shrink_to_fit();
    m_tree.assign(prepared.pieces);
    ++m_generation;
    m_undo.clear();
    m_redo.clear();
    m_mergeable = false;
    m_pendingFrom = 0;
    m_pendingBytes = 0;
    std::uint64_t breaks = 0;
    for (const Piece& piece : prepared.pieces) {
        if (piece.source != Piece::Pending) {
            breaks += piece.counts.breaks;
            if (m_pendingBytes == 0)
                m_pendingFrom += piece.counts.bytes;
        } else {
            m_pendingBytes += piece.counts.bytes;
        }
    }
    if (m_pendingBytes == 0)
        m_pendingFrom = 0;
    // With bytes still pending and no break in the scanned pieces, the line break style isn't
    // known yet; settle then reads it from the first real break.
    m_lineBreakSeen = m_pendingBytes == 0 || breaks > 0;
}

// Tests half-open byte ranges for overlap, so merely touching doesn't count. With bytes [8, 16)
// pending, a range ending at byte 8 doesn't meet them and one ending at byte 9 does. The two ends
// may come in either order.
bool TextModel::meetsPending(std::uint64_t from, std::uint64_t to) const {
    if (m_pendingBytes == 0)
        return false;
    const std::uint64_t start = byteOfUnit(std::min(from, to));
    const std::uint64_t end = byteOfUnit(std::max(from, to));
    return start < m_pendingFrom + m_pendingBytes && end > m_pendingFrom;
}

// Takes scanned pieces only at the front or the back of the pending stretch, so that what remains
// is still one stretch. With [8, 100) pending, [8, 16) leaves [16, 100) and [90, 100) leaves [8,
// 90), while [40, 50) is refused with nothing changed. File offsets serve as document positions
// here, which holds only as long as no edit has shifted the bytes.
bool TextModel::settle(const std::vector<Piece>& pieces) {
    if (pieces.empty())
        return true;
    const std::uint64_t from = pieces.front().offset;
    const std::uint64_t bytes = bytesIn(pieces);
    const std::uint64_t pendingEnd = m_pendingFrom + m_pendingBytes;
    if (m_pendingBytes == 0 || bytes > m_pendingBytes || (from != m_pendingFrom && from + bytes != pendingEnd))
        return false;
    const bool atFront = from == m_pendingFrom;
    ++m_generation;
    // Goes straight to the tree without keepLineBreakWhole, so it relies on pieces whose outer
    // ends don't fall between CR and LF.
    m_tree.replaceBytes(from, from + bytes, pieces);
    m_pendingBytes -= bytes;
    if (atFront)
        m_pendingFrom += bytes;
    if (m_pendingBytes == 0)
        m_pendingFrom = 0;
    // The text's line break style is its first break's, which may lie this far in.
    if (!m_lineBreakSeen && m_tree.total().breaks > 0) {
        const PieceAt first = m_tree.atBreak(0);
        // If the first break still lies in a pending piece it is only an estimate with no bytes to
        // read, so the style waits for a later call.
        if (first.found() && first.piece.source != Piece::Pending) {
            const char* at = bytesOf(first.piece);
            // `after` is the offset just past the break, so its last byte is at after - 1. In
            // "ab\r\n" it is 4: byte 3 is LF and byte 2 is CR, which gives CrLf. The test for 2
            // keeps a break at the very start from reading before the piece.
            const std::size_t after = byteOffsetAfterBreak(at, first.piece.counts.bytes, 0);
            m_lineBreaks = at[after - 1] == '\r'                    ? LineBreakStyle::Cr
                           : after >= 2 && at[after - 2] == '\r' ? LineBreakStyle::CrLf
                                                                  : LineBreakStyle::Lf;
            m_lineBreakSeen = true;
        }
    }
    return true;
}

// The tree is left with added pieces only, but m_encoding stays: text set over a Latin-1 file is
// still saved as Latin-1 while it has no wide character. m_added must be filled first, as the
// pieces are offsets into it.
void TextModel::setText(std::u16string_view text, LineBreakStyle lineBreaks) {
    m_added = encodeWithBreaks(text, spelling(lineBreaks));
    m_tree.assign(piecesOf(m_added.data(), m_added.size(), Piece::Added, TextEncoding::Utf8, 0));
    ++m_generation;
    m_undo.clear();
    m_redo.clear();
    m_mergeable = false;
}

// The tree finds the piece, then only that piece is scanned. A position past the end gives the end
// of the last piece, and an empty document gives 0.
std::uint64_t TextModel::byteOfUnit(std::uint64_t position) const {
    const PieceAt at = m_tree.atUnit(position);
    if (!at.found())
        return 0;
    const std::uint64_t local = position - std::min(position, at.before.units);
    if (local >= at.piece.counts.units)
        return at.before.bytes + at.piece.counts.bytes;
    if (at.piece.source == Piece::Pending)
        return at.before.bytes + pendingLineStart(at.piece.counts, local);
    return at.before.bytes + byteOffsetOfUnit(bytesOf(at.piece), at.piece.counts.bytes, encodingOf(at.piece), local);
}

std::uint64_t TextModel::unitOfByte(std::uint64_t byte) const {
    const PieceAt at = m_tree.atByte(byte);
    if (!at.found())
        return 0;
    // Held to the piece's length, so a byte past the end counts as the end.
    const std::uint64_t local = std::min(byte - at.before.bytes, at.piece.counts.bytes);
    return at.before.units + prefixCounts(at.piece, local).units;
}

// Gives the byte as 0 to 255, so that -1 can only mean past the end. The cast matters: a plain
// char of 0xff could come out as -1.
int TextModel::byteAt(std::uint64_t byte) const {
    if (byte >= byteSize())
        return -1;
    const PieceAt at = m_tree.atByte(byte);
    if (at.piece.source == Piece::Pending)
        return '\n';
    return static_cast<unsigned char>(bytesOf(at.piece)[byte - at.before.bytes]);
}

// Going to bytes and back puts a position that falls inside a character on the boundary byteOfUnit
// chose for it.
std::uint64_t TextModel::characterStart(std::uint64_t position) const {
    return unitOfByte(byteOfUnit(position));
}

// Line n starts just after break n - 1, as breaks are counted from 0. A line past the last one
// gives the end of the text.
std::uint64_t TextModel::lineStart(std::uint64_t line) const {
    if (line == 0)
        return 0;
    const PieceAt at = m_tree.atBreak(line - 1);
    if (!at.found())
        return length();
    if (at.piece.source == Piece::Pending)
        return at.before.units + (line - at.before.breaks);
    const char* bytes = bytesOf(at.piece);
    const std::size_t after = byteOffsetAfterBreak(bytes, at.piece.counts.bytes, line - 1 - at.before.breaks);
    return at.before.units + countBytes(bytes, after, encodingOf(at.piece)).units;
}

std::uint64_t TextModel::lineLength(std::uint64_t line) const {
    const std::uint64_t start = lineStart(line);
    // A break takes one unit however it is spelled, CR LF included, so one is taken off to leave
    // it out. The last line has none and runs to the end.
    const std::uint64_t end = line + 1 < lineCount() ? lineStart(line + 1) - 1 : length();
    return end - start;
}

std::uint64_t TextModel::lineOf(std::uint64_t position) const {
    // The last answer is kept for repeated questions about one position. It is valid only for the
    // same m_generation, so whatever changes the tree must raise that number or this returns an
    // old line.
    if (m_lineOfGeneration == m_generation && m_lineOfPosition == position)
        return m_lineOfLine;
    const std::uint64_t byte = byteOfUnit(position);
    const PieceAt at = m_tree.atByte(byte);
    std::uint64_t line = 0;
    if (at.found()) {
        const std::uint64_t local = std::min(byte - at.before.bytes, at.piece.counts.bytes);
        line = at.before.breaks + prefixCounts(at.piece, local).breaks;
    }
    m_lineOfGeneration = m_generation;
    m_lineOfPosition = position;
    m_lineOfLine = line;
    return line;
}

// An upper bound found without decoding: a character never takes more UTF-16 units than it has
// bytes. A three-byte character is one unit and a four-byte one is two.
std::uint64_t TextModel::textBound(std::uint64_t from, std::uint64_t to) const {
    return to <= from ? 0 : byteOfUnit(to) - byteOfUnit(from);
}

// `out` needs room for textBound(from, to) units; the return value is how many were really
// written.
std::size_t TextModel::textInto(std::uint64_t from, std::uint64_t to, char16_t* out) const {
    if (to <= from)
        return 0;
    const std::uint64_t byteFrom = byteOfUnit(from);
    const std::uint64_t byteTo = byteOfUnit(to);
    std::size_t written = 0;
    m_tree.forEachFrom(byteFrom, [&](const Piece& piece, const Counts& before) {
        // Offsets within the piece: only the first piece can start past 0 and only the last can
        // end early. For bytes 130 to 250, a piece covering 100 to 200 gives 30 to 100, and the
        // next gives 0 to 50 and ends the walk.
        const std::uint64_t start = std::max(byteFrom, before.bytes) - before.bytes;
        const std::uint64_t end = std::min(byteTo, before.bytes + piece.counts.bytes) - before.bytes;
        if (end > start && piece.source == Piece::Pending) {
            const auto count = static_cast<std::size_t>(pendingBreaksBefore(piece.counts, end) -
                                                        pendingBreaksBefore(piece.counts, start));
            std::fill_n(out + written, count, u'\n');
            written += count;
        } else if (end > start) {
            written += decodeUtf16(bytesOf(piece) + start, end - start, encodingOf(piece), out + written);
        }
        return before.bytes + piece.counts.bytes < byteTo;
    });
    return written;
}

std::u16string TextModel::text(std::uint64_t from, std::uint64_t to) const {
    std::u16string out(textBound(from, to), u'\0');
    out.resize(textInto(from, to, out.data()));
    return out;
}

// The copy stays readable when the model changes later: it shares ownership of the file's bytes,
// so load or rebase can't free them, and has its own copy of the added ones.
TextSnapshot TextModel::snapshot(std::uint64_t from, std::uint64_t to) const {
    TextSnapshot taken;
    if (to <= from)
        return taken;
    taken.m_original = m_original;
    taken.m_encoding = m_encoding;
    taken.m_pieces = piecesBetween(byteOfUnit(from), byteOfUnit(to));
    // Only the added bytes the pieces use are kept, packed, so that a large setText is not held twice;
    // pending bytes are kept as the line breaks they read as.
    for (Piece& piece : taken.m_pieces) {
        if (piece.source == Piece::Pending) {
            piece.source = Piece::Added;
            piece.offset = taken.m_added.size();
            taken.m_added.append(piece.counts.breaks, '\n');
            // The piece now has one byte for each break it read as, not the file's byte count:
            // 1000 breaks estimated over 64 KiB become 1000 bytes.
            piece.counts = {piece.counts.breaks, piece.counts.breaks, piece.counts.breaks, 0};
            continue;
        }
        if (piece.source != Piece::Added)
            continue;
        // Fetched before the offset changes, since bytesOf finds the bytes through the old offset.
        const char* bytes = bytesOf(piece);
        piece.offset = taken.m_added.size();
        taken.m_added.append(bytes, piece.counts.bytes);
    }
    return taken;
}

// Pieces wholly inside the range keep their counts; only those cut by an end, at most two, are
// counted again. No text is copied, so keeping the removed part of a large deletion for undo costs
// little.
std::vector<Piece> TextModel::piecesBetween(std::uint64_t from, std::uint64_t to) const {
    std::vector<Piece> pieces;
    if (to <= from)
        return pieces;
    m_tree.forEachFrom(from, [&](const Piece& piece, const Counts& before) {
        const std::uint64_t start = std::max(from, before.bytes) - before.bytes;
        const std::uint64_t end = std::min(to, before.bytes + piece.counts.bytes) - before.bytes;
        Piece part = piece;
        if ((start != 0 || end != piece.counts.bytes) && piece.source == Piece::Pending) {
            part.offset += start;
            const std::uint64_t read = pendingBreaksBefore(piece.counts, end) - pendingBreaksBefore(piece.counts, start);
            part.counts = {end - start, read, read, 0};
        } else if (start != 0 || end != piece.counts.bytes) {
            part.offset += start;
            part.counts = countBytes(bytesOf(piece) + start, end - start, encodingOf(piece));
        }
        pieces.push_back(part);
        return before.bytes + piece.counts.bytes < to;
    });
    return pieces;
}

std::uint64_t TextModel::bytesIn(const std::vector<Piece>& pieces) {
    std::uint64_t bytes = 0;
    for (const Piece& piece : pieces)
        bytes += piece.counts.bytes;
    return bytes;
}

// The offset is taken before the append, which puts the bytes exactly there. Undo steps refer to
// m_added by offset, so it may grow but must not be shortened or rearranged while they exist.
Piece TextModel::appendAdded(std::string_view bytes) {
    Piece piece;
    piece.source = Piece::Added;
    piece.offset = m_added.size();
    m_added.append(bytes);
    piece.counts = countBytes(bytes.data(), bytes.size(), TextEncoding::Utf8);
    return piece;
}

// A CR at the end of one piece and an LF at the start of the next are one line break, which must lie in
// one piece for the counts to add up: the two bytes become a piece of their own.
void TextModel::keepLineBreakWhole(std::uint64_t joint) {
    // At the end of the text byteAt gives -1, which is no LF, so a joint at either end needs no
    // case of its own.
    if (joint == 0 || byteAt(joint - 1) != '\r' || byteAt(joint) != '\n')
        return;
    if (m_tree.atByte(joint).before.bytes != joint)
        return; // inside one piece: already counted as one
    ++m_generation;
    // Two bytes replace two, so byte offsets held by the caller and by undo steps stay right.
    m_tree.replaceBytes(joint - 1, joint + 1, {appendAdded("\r\n")});
}

void TextModel::replaceBytes(std::uint64_t from, std::uint64_t to, const std::vector<Piece>& inserted) {
    ++m_generation;
    m_tree.replaceBytes(from, to, inserted);
    // An edit can bring a CR and an LF together at either end of what was inserted. The first call
    // leaves the length unchanged, so the second joint is still where it is computed. After a pure
    // deletion both are the same place, and the second call finds nothing left to do.
    keepLineBreakWhole(from);
    keepLineBreakWhole(from + bytesIn(inserted));
}

// Chooses the break for text inserted here, so that an edit in a file of mixed breaks follows the
// line it is in. The document's style is used for a text of a single line or a break not scanned
// yet.
std::string TextModel::lineBreakAt(std::uint64_t position) const {
    std::uint64_t line = lineOf(position);
    // The last line has no break of its own: it takes that of the line before, or the document's.
    if (line + 1 == lineCount() && line > 0)
        --line;
    if (line + 1 == lineCount())
        return spelling(m_lineBreaks);
    // Read from the bytes around the break itself, which lies whole in one piece.
    const PieceAt at = m_tree.atBreak(line);
    if (at.piece.source == Piece::Pending)
        return spelling(m_lineBreaks);
    const char* bytes = bytesOf(at.piece);
    const std::size_t after = byteOffsetAfterBreak(bytes, at.piece.counts.bytes, line - at.before.breaks);
    if (bytes[after - 1] == '\r')
        return "\r";
    return after >= 2 && bytes[after - 2] == '\r' ? "\r\n" : "\n";
}

// Joins steps of one kind that touch, so that a run of typing is undone at once. Typing 3 bytes at
// 10 is continued by typing at 13. Backspace at 9 then 8 puts the newer byte in front and moves
// the start to 8; Delete stays at one byte and appends. `before` stays that of the first step and
// `after` becomes that of the newest. On false nothing has changed, so the caller can still push
// the step.
bool TextModel::mergeIntoLastStep(const UndoStep& step) {
    if (!m_mergeable || m_undo.empty() || step.kind == EditKind::Other || m_undo.back().kind != step.kind)
        return false;
    UndoStep& last = m_undo.back();
    if (step.kind == EditKind::Typing && step.removed.empty() && last.removed.empty() &&
        step.byte == last.byte + bytesIn(last.inserted)) {
        last.inserted.insert(last.inserted.end(), step.inserted.begin(), step.inserted.end());
    } else if (step.kind == EditKind::Deleting && step.inserted.empty() && last.inserted.empty() &&
               step.byte + bytesIn(step.removed) == last.byte) { // Backspace
        last.removed.insert(last.removed.begin(), step.removed.begin(), step.removed.end());
        last.byte = step.byte;
    } else if (step.kind == EditKind::Deleting && step.inserted.empty() && last.inserted.empty() &&
               step.byte == last.byte) { // Delete
        last.removed.insert(last.removed.end(), step.removed.begin(), step.removed.end());
    } else {
        return false;
    }
    last.after = step.after;
    return true;
}

std::uint64_t TextModel::replace(std::uint64_t from, std::uint64_t to, std::u16string_view text, EditKind kind,
                                 Selection before) {
    if (to < from)
        std::swap(from, to);
    // No edit while bytes are pending: only a caret position is returned and the text stays as it
    // was.
    if (!complete())
        return characterStart(from);
    UndoStep step;
    step.kind = kind;
    step.before = before;
    step.byte = byteOfUnit(from);
    const std::uint64_t byteTo = byteOfUnit(to);
    // Taken before the tree changes, as these pieces are what undo puts back.
    step.removed = piecesBetween(step.byte, byteTo);
    if (!text.empty())
        step.inserted.push_back(appendAdded(encodeWithBreaks(text, lineBreakAt(from))));
    // Nothing removed and nothing inserted makes no step, and what could be redone is kept.
    if (step.removed.empty() && step.inserted.empty())
        return unitOfByte(step.byte);
    replaceBytes(step.byte, byteTo, step.inserted);
    const std::uint64_t caret = unitOfByte(step.byte + bytesIn(step.inserted));
    step.after = {caret, caret};
    // The steps to redo hold byte offsets into the text as it was before this edit, so they can't
    // be applied any more.
    m_redo.clear();
    if (!mergeIntoLastStep(step))
        m_undo.push_back(std::move(step));
    m_mergeable = kind != EditKind::Other;
    return caret;
}

// A step's byte offset is right only for the text just after that step, so steps must be undone
// strictly last first. The step moves to m_redo whole, holding what redo needs. Clearing
// m_mergeable keeps the next typing from joining a step made before the undo.
std::optional<Selection> TextModel::undo() {
    m_mergeable = false;
    if (m_undo.empty() || !complete())
        return std::nullopt;
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    replaceBytes(step.byte, step.byte + bytesIn(step.inserted), step.removed);
    const Selection restored = step.before;
    m_redo.push_back(std::move(step));
    return restored;
}

std::optional<Selection> TextModel::redo() {
    m_mergeable = false;
    if (m_redo.empty() || !complete())
        return std::nullopt;
    UndoStep step = std::move(m_redo.back());
    m_redo.pop_back();
    replaceBytes(step.byte, step.byte + bytesIn(step.removed), step.inserted);
    const Selection restored = step.after;
    m_undo.push_back(std::move(step));
    return restored;
}

// The stretch the next undo would replace, as units in the present text: what the step inserted.
// It is empty where the step only removed.
std::optional<std::pair<std::uint64_t, std::uint64_t>> TextModel::undoRange() const {
    if (m_undo.empty())
        return std::nullopt;
    const UndoStep& step = m_undo.back();
    return std::pair{unitOfByte(step.byte), unitOfByte(step.byte + bytesIn(step.inserted))};
}

// After an undo the removed pieces are back in the text, so they are the stretch a redo would
// replace.
std::optional<std::pair<std::uint64_t, std::uint64_t>> TextModel::redoRange() const {
    if (m_redo.empty())
        return std::nullopt;
    const UndoStep& step = m_redo.back();
    return std::pair{unitOfByte(step.byte), unitOfByte(step.byte + bytesIn(step.removed))};
}

Result<void> TextModel::save(const WriteBytes& write, const CopyOriginal& copy) const {
    if (!complete())
        return Error(EAGAIN, "");
    // Pieces that lie one after the other in their buffer (all of an unedited file) are written as one
    // run: copied from file to file where the bytes are the file's, straight from memory a few MiB a
    // write otherwise, so that the disk starts on each while the next is made; small runs, transcoded
    // pieces and bytes read from the file here are gathered first.
    constexpr std::size_t kGather = 1024 * 1024;
    constexpr std::size_t kMostAtOnce = 8 * 1024 * 1024;
    std::string gathered;
    gathered.reserve(kGather);
    // `failed` tests true as long as no write has failed, so the conditions below read as "go on".
    // The first error stays in it and is what save returns.
    Result<void> failed;
    auto flushGathered = [&] {
        if (!gathered.empty() && failed)
            failed = write(gathered.data(), gathered.size());
        gathered.clear();
        return failed.ok();
    };
    const bool fromFile = m_original->onDemand();
    Piece::Source runSource = Piece::Added;
    std::uint64_t runOffset = 0;
    std::uint64_t runSize = 0;
    auto flushRun = [&] {
        if (runSize == 0)
            return failed.ok();
        // Reset before writing, so that the next piece starts a run of its own.
        const std::uint64_t size = std::exchange(runSize, 0);
        if (runSource == Piece::Original && fromFile && copy) {
            // Gathered bytes come earlier in the document, so they must go out before anything
            // that bypasses the buffer.
            if (flushGathered())
                failed = copy(runOffset, size);
            return failed.ok();
        }
        if (runSource == Piece::Original && fromFile) {
            // Bytes read from the file on demand are asked for in parts of at most kLongestPiece,
            // though a run may join many pieces.
            for (std::uint64_t done = 0; done < size && failed; done += OriginalBytes::kLongestPiece) {
                const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(OriginalBytes::kLongestPiece, size - done));
                gathered.append(m_original->at(runOffset + done, part), part);
                if (gathered.size() >= kGather)
                    flushGathered();
            }
            return failed.ok();
        }
        const char* bytes = runSource == Piece::Original ? m_original->at(runOffset, 0) : m_added.data() + runOffset;
        // From 256 KiB on, a run is written from where it lies, without a copy; a 20 MiB run goes
        // out as 8, 8 and 4 MiB.
        if (size >= kGather / 4) {
            if (!flushGathered())
                return false;
            for (std::uint64_t done = 0; done < size && failed; done += kMostAtOnce)
                failed = write(bytes + done, static_cast<std::size_t>(std::min<std::uint64_t>(kMostAtOnce, size - done)));
        } else {
            gathered.append(bytes, static_cast<std::size_t>(size));
            if (gathered.size() >= kGather)
                flushGathered();
        }
        return failed.ok();
    };

    // A Latin-1 file stays Latin-1 only while all its characters fit. A single wide one makes the
    // whole output UTF-8, since a file can't hold both.
    const bool asLatin1 = m_encoding == TextEncoding::Latin1 && m_tree.total().wide == 0;
    m_tree.forEachFrom(0, [&](const Piece& piece, const Counts&) {
        const std::size_t size = piece.counts.bytes;
        const TextEncoding encoding = encodingOf(piece);
        // True when the piece's bytes are already in the output's encoding. In a UTF-8 document
        // that is every piece. In a Latin-1 one it is the file's pieces while nothing is wide, and
        // the added pieces once something is.
        if (encoding == TextEncoding::Utf8 ? !asLatin1 : asLatin1) {
            if (runSize == 0 || runSource != piece.source || runOffset + runSize != piece.offset) {
                if (!flushRun())
                    return false;
                runSource = piece.source;
                runOffset = piece.offset;
            }
            runSize += size;
            return true;
        }
        // A transcoded piece goes into the gather buffer, so the run before it must be written or
        // gathered first to keep the order.
        if (!flushRun())
            return false;
        const char* bytes = bytesOf(piece);
        if (encoding == TextEncoding::Latin1) {
            appendLatin1AsUtf8(bytes, size, gathered);
        } else { // UTF-8 of characters up to U+00FF, to Latin-1
            for (std::size_t i = 0; i < size; ++i) {
                const auto byte = static_cast<unsigned char>(bytes[i]);
                if (byte < 0x80) {
                    gathered.push_back(static_cast<char>(byte));
                } else {
                    // Two bytes make one: C3 A9 gives (03 << 6) | 29 = E9. The second byte is in
                    // the same piece, as pieces are cut between characters.
                    gathered.push_back(static_cast<char>(((byte & 0x03) << 6) | (bytes[i + 1] & 0x3f)));
                    ++i;
                }
            }
        }
        return gathered.size() < kGather || flushGathered();
    });
    // The last run is still open when the walk ends, and it may add to the gathered bytes, so it
    // is flushed before them.
    if (failed)
        flushRun();
    if (failed)
        flushGathered();
    return failed;
}

// Points the document at `source`, which must hold exactly the bytes the tree has, in order and in
// the model's encoding, because offsets and counts are carried over without a check. The old file
// must stay readable until m_original is replaced near the end. Snapshots taken before keep their
// own share of it.
void TextModel::rebase(std::shared_ptr<const OriginalBytes> source) {
    // Undo steps may hold the old file's bytes, which go with it: they are kept as added bytes (the same
    // UTF-8, so their counts stand), as long as that stays a modest share of memory.
    constexpr std::uint64_t kMostKeptForUndo = 64 * 1024 * 1024;
    std::uint64_t held = 0;
    for (const auto* steps : {&m_undo, &m_redo})
        for (const UndoStep& step : *steps)
            for (const auto* pieces : {&step.removed, &step.inserted})
                for (const Piece& piece : *pieces)
                    held += piece.source == Piece::Original ? piece.counts.bytes : 0;
    if (held > kMostKeptForUndo) {
        m_undo.clear();
        m_redo.clear();
    } else {
        for (auto* steps : {&m_undo, &m_redo})
            for (UndoStep& step : *steps)
                for (auto* pieces : {&step.removed, &step.inserted})
                    for (Piece& piece : *pieces) {
                        // Added pieces need no change: m_added only grows here, so their offsets
                        // hold.
                        if (piece.source != Piece::Original)
                            continue;
                        const char* bytes = bytesOf(piece);
                        piece.source = Piece::Added;
                        piece.offset = m_added.size();
                        m_added.append(bytes, piece.counts.bytes);
                    }
    }
    // The document's pieces become stretches of the new file, where they now lie at their own offsets;
    // a long added piece is cut into pieces short enough for the file's blocks.
    std::vector<Piece> pieces;
    m_tree.forEachFrom(0, [&](const Piece& piece, const Counts& before) {
        if (piece.counts.bytes <= OriginalBytes::kLongestPiece) {
            pieces.push_back({Piece::Original, before.bytes, piece.counts});
            return true;
        }
        const char* bytes = bytesOf(piece);
        const auto size = static_cast<std::size_t>(piece.counts.bytes);
        for (std::size_t start = 0; start < size;) {
            const std::size_t end = chunkEnd(bytes, size, start, kChunkBytes, encodingOf(piece));
            pieces.push_back({Piece::Original, before.bytes + start, countBytes(bytes + start, end - start, encodingOf(piece))});
            start = end;
        }
        return true;
    });
    // The document no longer points into m_added, so only undo and redo steps can still need it.
    // It must not be freed before the walk above, which may read long added pieces from it.
    if (m_undo.empty() && m_redo.empty()) {
        m_added.clear();
        m_added.shrink_to_fit();
    }
    m_original = std::move(source);
    m_tree.assign(pieces);
    ++m_generation;
    m_mergeable = false;
}

} // namespace platform::text
