#pragma once
// The scan of one region of a file read on demand: its bytes read at once, checked for UTF-8 and cut
// into counted pieces. A file is cut into regions of a fixed size, each starting where its nominal start
// falls on the first byte of a character, never between CR and LF: the cut depends only on the bytes
// around it, so that regions scanned apart, in any order, on any thread, fit end to end.

#include "platform/core/result.h"
#include "platform/text/model/piece_tree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::text {

// A region of the file one thread reads and scans at a time, when the caller names none.
inline constexpr std::size_t kUsualRegionBytes = 8 * 1024 * 1024;

// Reads `size` bytes of the file at `offset` into `into`, through interruptions: false when the file ends
// sooner, a read error with its errno (and no text).
Result<bool> readFully(int descriptor, char* into, std::size_t size, std::uint64_t offset);

struct ScannedRegion {
    std::size_t index = 0;
    std::uint64_t from = 0; // the file offsets it covers
    std::uint64_t to = 0;
    std::vector<Piece> pieces;
};

class RegionScanner {
public:
    // The file `descriptor` (not taken over) of `size` bytes, in regions of `regionBytes`.
    RegionScanner(int descriptor, std::uint64_t size, TextEncoding encoding, std::size_t regionBytes);

    std::size_t regions() const { return m_regions; }
    std::size_t regionBytes() const { return m_regionBytes; }
    // Reads and scans region `index` into `out`: false when it is not valid UTF-8 (read as UTF-8). A
    // file cut short while read fails with ESTALE, a read error with its errno.
    Result<bool> scan(std::size_t index, ScannedRegion& out);

    // The usual size, or `wanted` kept large enough for whole pieces.
    static std::size_t regionSize(std::size_t wanted);

    // Called before each read of a region, which is then read a step at a time, so that `pause` can hold
    // this thread off the disk while another reads.
    void setPause(std::function<void()> pause) { m_pause = std::move(pause); }

private:
    int m_descriptor;
    std::uint64_t m_size;
    TextEncoding m_encoding;
    std::size_t m_regionBytes;
    std::size_t m_regions;
    std::unique_ptr<char[]> m_buffer;
    std::function<void()> m_pause;
};

} // namespace platform::text
