// The scan of a file loaded on demand: its bytes are read once, in regions on several threads, to check
// them for UTF-8 and cut them into counted pieces, and are then let go; the document reads them again
// from the file when they are shown.
#include "platform/text/model/text_model.h"

#include "platform/text/model/index_builder.h"
#include "platform/text/model/region_scan.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace platform::text {

namespace {

// One pass over the file as `encoding`, on the index builder's threads; false when it is not valid
// UTF-8 (scanning as UTF-8).
Result<bool> scanAs(const std::shared_ptr<const OriginalBytes>& source, TextEncoding encoding,
                    std::size_t regionBytes, std::vector<Piece>& pieces,
                    const std::function<bool(std::uint64_t)>& advanced) {
    IndexBuilder builder(source, encoding, regionBytes, 0);
    if (!builder.wait(advanced))
        return Error(ECANCELED, "");
    switch (builder.state()) {
    case IndexBuilder::State::NotUtf8:
        return false;
    case IndexBuilder::State::Failed:
        return Error(builder.failure(), "");
    case IndexBuilder::State::Running:
    case IndexBuilder::State::Done:
        break;
    }
    std::vector<ScannedRegion> regions = builder.takeReady();
    std::size_t count = 0;
    for (const ScannedRegion& region : regions)
        count += region.pieces.size();
    pieces.clear();
    pieces.reserve(count);
    for (ScannedRegion& region : regions) {
        pieces.insert(pieces.end(), region.pieces.begin(), region.pieces.end());
        std::vector<Piece>().swap(region.pieces);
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
    bool valid = TRY(scanAs(source, TextEncoding::Utf8, regionBytes, prepared.pieces, advanced));
    if (!valid) {
        // Rare, and a second pass: a file is taken as Latin-1 only once one of its bytes is not UTF-8.
        prepared.encoding = TextEncoding::Latin1;
        valid = TRY(scanAs(source, TextEncoding::Latin1, regionBytes, prepared.pieces, advanced));
    }
    prepared.lineBreaks = firstLineBreakOf(descriptor, identity.size);
    // A file rewritten while it was read is not taken: its pieces might not add up. One that grew (a log
    // being written) is taken as far as it went when the load began.
    if (source->check() == FileChange::Rewritten)
        return Error(ESTALE, "");
    prepared.original = std::move(source);
    return prepared;
}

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
