// The scan of a file loaded on demand: its bytes are read once, in regions on several threads, to check
// them for UTF-8 and cut them into counted pieces, and are then let go; the document reads them again
// from the file when they are shown.
#include "platform/text/model/text_model.h"

#include "platform/text/model/region_scan.h"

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
        RegionScanner scanner(descriptor, size, encoding, regionBytes);
        ScannedRegion region;
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t index = next++;
            if (index >= regions)
                break;
            auto scanned = scanner.scan(index, region);
            if (!scanned) {
                fail(scanned.error().code());
                break;
            }
            if (!scanned.value()) {
                invalid = true;
                stop = true;
                break;
            }
            done += region.to - region.from;
            pieces[index] = std::move(region.pieces);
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
    regionBytes = RegionScanner::regionSize(regionBytes);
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

namespace platform::text {

Result<PreparedText> TextModel::prepareFileHead(int descriptor, std::string path, const FileIdentity& identity,
                                                TextEncoding encoding, OriginalBytes::CacheShape shape,
                                                std::size_t regionBytes) {
    // Taken over: closed here on failure, by the source otherwise.
    std::shared_ptr<const OriginalBytes> source = OriginalBytes::onDemand(descriptor, std::move(path), identity, shape);
    PreparedText prepared;
    prepared.encoding = encoding;
    ScannedRegion head;
    RegionScanner scanner(descriptor, identity.size, encoding, regionBytes);
    if (scanner.regions() > 0 && !TRY(scanner.scan(0, head))) {
        prepared.encoding = TextEncoding::Latin1;
        RegionScanner asLatin1(descriptor, identity.size, TextEncoding::Latin1, regionBytes);
        TRY(asLatin1.scan(0, head));
    }
    Counts scanned;
    for (const Piece& piece : head.pieces)
        scanned += piece.counts;
    prepared.pieces = std::move(head.pieces);
    if (head.to < identity.size) {
        // The rest is taken to hold as many lines a byte as the head.
        Piece rest;
        rest.source = Piece::Pending;
        rest.offset = head.to;
        const std::uint64_t bytes = identity.size - head.to;
        const double perByte = scanned.bytes == 0 ? 0.0 : double(scanned.breaks) / double(scanned.bytes);
        rest.counts = pendingCounts(bytes, static_cast<std::uint64_t>(perByte * double(bytes)));
        prepared.pieces.push_back(rest);
    }
    prepared.lineBreaks = LineBreakStyle::Lf;
    if (scanned.breaks > 0)
        prepared.lineBreaks = firstLineBreakOf(descriptor, head.to);
    if (source->check() == FileChange::Rewritten)
        return Error(ESTALE, "");
    prepared.original = std::move(source);
    return prepared;
}

} // namespace platform::text
