// The scan of a file loaded on demand: its bytes are read once, in regions on several threads, to check
// them for UTF-8 and cut them into counted pieces, and are then let go; the document reads them again
// from the file when they are shown.
#include "platform/text/model/text_model.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform::text {

namespace {

// A region of the file one thread reads and scans at a time.
constexpr std::size_t kUsualRegionBytes = 8 * 1024 * 1024;
// The pieces: as those of a file in memory (see text_model.cpp), and short enough for one block.
constexpr std::size_t kPieceBytes = 16 * 1024;
static_assert(kPieceBytes + 4 <= OriginalBytes::kLongestPiece);
// Bytes read past a region's end, to find where its last character ends.
constexpr std::size_t kLookAhead = 4;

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

struct Scan {
    Scan(int descriptor_, std::uint64_t size_, TextEncoding encoding_, std::size_t regionBytes_)
        : descriptor(descriptor_), size(size_), encoding(encoding_), regionBytes(regionBytes_),
          regions(static_cast<std::size_t>((size_ + regionBytes - 1) / regionBytes)), pieces(regions) {}
    int descriptor;
    std::uint64_t size;
    TextEncoding encoding;
    std::size_t regionBytes;
    std::size_t regions;
    std::vector<std::vector<Piece>> pieces; // per region
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> invalid{false}; // not UTF-8, when scanning as UTF-8
    std::mutex lock;
    std::condition_variable finished;
    std::size_t running = 0;
    int failure = 0; // errno, under `lock`

    void fail(int code) {
        const std::lock_guard guard(lock);
        if (failure == 0)
            failure = code;
        stop = true;
    }

    void work() {
        std::unique_ptr<char[]> buffer(new char[regionBytes + kLookAhead + 1]);
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t region = next++;
            if (region >= regions)
                break;
            const std::uint64_t nominal = static_cast<std::uint64_t>(region) * regionBytes;
            const std::uint64_t readFrom = nominal == 0 ? 0 : nominal - 1; // the byte before, for a CR
            const std::uint64_t readTo = std::min<std::uint64_t>(size, nominal + regionBytes + kLookAhead);
            const auto length = static_cast<std::size_t>(readTo - readFrom);
            auto read = readFully(descriptor, buffer.get(), length, readFrom);
            if (!read) {
                fail(read.error().code());
                break;
            }
            if (!read.value()) { // cut short while we read it
                fail(ESTALE);
                break;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.get());
            const std::size_t base = static_cast<std::size_t>(nominal - readFrom);
            const std::size_t from = cutAt(bytes, base, length, nominal == 0, encoding);
            const std::size_t to = nominal + regionBytes >= size
                                       ? length
                                       : cutAt(bytes, base + regionBytes, length, false, encoding);
            const char* chars = buffer.get();
            if (encoding == TextEncoding::Utf8 && !isValidUtf8(chars + from, to - from)) {
                invalid = true;
                stop = true;
                break;
            }
            std::vector<Piece>& out = pieces[region];
            for (std::size_t start = from; start < to;) {
                const std::size_t end = chunkEnd(chars, to, start, kPieceBytes, encoding);
                Piece piece;
                piece.source = Piece::Original;
                piece.offset = readFrom + start;
                piece.counts = countBytes(chars + start, end - start, encoding);
                out.push_back(piece);
                start = end;
            }
            done += to - from;
        }
        const std::lock_guard guard(lock);
        --running;
        finished.notify_all();
    }
};

// One pass over the file as `encoding`; false when it is not valid UTF-8 (scanning as UTF-8).
Result<bool> scanAs(int descriptor, std::uint64_t size, TextEncoding encoding, std::size_t regionBytes,
                    std::vector<Piece>& pieces, const std::function<bool(std::uint64_t)>& advanced) {
    Scan scan(descriptor, size, encoding, regionBytes);
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> workers;
    const std::size_t starting = std::min(threads, std::max<std::size_t>(scan.regions, 1));
    scan.running = starting;
    for (std::size_t i = 0; i < starting; ++i)
        workers.emplace_back([&scan] { scan.work(); });
    {
        std::unique_lock guard(scan.lock);
        while (scan.running > 0) {
            scan.finished.wait_for(guard, std::chrono::milliseconds(50));
            guard.unlock();
            if (advanced && !advanced(scan.done.load()))
                scan.fail(ECANCELED);
            guard.lock();
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (scan.invalid)
        return false;
    if (scan.failure != 0)
        return Error(scan.failure, "");
    std::size_t count = 0;
    for (const auto& region : scan.pieces)
        count += region.size();
    pieces.clear();
    pieces.reserve(count);
    for (auto& region : scan.pieces) {
        pieces.insert(pieces.end(), region.begin(), region.end());
        std::vector<Piece>().swap(region);
    }
    return true;
}

LineBreakStyle firstLineBreakOf(int descriptor, std::uint64_t size) {
    constexpr std::size_t kPart = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[kPart + 1]);
    for (std::uint64_t at = 0; at < size; at += kPart) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kPart + 1, size - at));
        auto read = readFully(descriptor, buffer.get(), length, at);
        if (!read || !read.value())
            break;
        for (std::size_t i = 0; i < std::min(length, kPart); ++i) {
            if (buffer[i] == '\n')
                return LineBreakStyle::Lf;
            if (buffer[i] == '\r')
                return i + 1 < length && buffer[i + 1] == '\n' ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
        }
    }
    return LineBreakStyle::Lf;
}

} // namespace

Result<PreparedText> TextModel::prepareFile(int descriptor, std::string path, const FileIdentity& identity,
                                            const std::function<bool(std::uint64_t)>& advanced,
                                            OriginalBytes::CacheShape shape, std::size_t regionBytes) {
    regionBytes = regionBytes == 0 ? kUsualRegionBytes : std::max(regionBytes, kPieceBytes);
    // Taken over: closed here on failure, by the source otherwise.
    std::shared_ptr<const OriginalBytes> source = OriginalBytes::onDemand(descriptor, std::move(path), identity, shape);
    PreparedText prepared;
    prepared.encoding = TextEncoding::Utf8;
    bool valid = TRY(scanAs(descriptor, identity.size, TextEncoding::Utf8, regionBytes, prepared.pieces, advanced));
    if (!valid) {
        // Rare, and a second pass: a file is taken as Latin-1 only once one of its bytes is not UTF-8.
        prepared.encoding = TextEncoding::Latin1;
        valid = TRY(scanAs(descriptor, identity.size, TextEncoding::Latin1, regionBytes, prepared.pieces, advanced));
    }
    prepared.lineBreaks = firstLineBreakOf(descriptor, identity.size);
    // A file rewritten while it was read is not taken: its pieces might not add up. One that grew (a log
    // being written) is taken as far as it went when the load began.
    if (source->check() == FileChange::Rewritten)
        return Error(ESTALE, "");
    prepared.original = std::move(source);
    return prepared;
}

} // namespace platform::text
