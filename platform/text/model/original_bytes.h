#pragma once
// The bytes a document was loaded from, which its Original pieces point into by their offset in the
// file: held in memory (a small file, or a text handed over as bytes), or read from the file itself
// when asked for, by positioned reads into a bounded cache of blocks. No mapping of the file: a file
// cut short by another program then reads as zeros past its new end, never as a fault.
//
// One source is shared by the document and its snapshots, on any thread. The file stays open while
// anyone holds the source, so that a file replaced by a rename, or removed, is still read as it was.
// Before a block is read from the file, the descriptor and the path are checked against what they were
// when the file was loaded; what differs is kept for change() to report.

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::text {

// What tells one version of a file from another.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// How a loaded file differs from what it was; the worst seen is kept.
enum class FileChange : std::uint8_t {
    None,
    Replaced,  // its name now names another file (or none): the loaded one is read on, unchanged
    Grown,     // bytes were appended: what was loaded is still there
    Rewritten, // changed in place, or cut short: what was loaded may be lost
};

class OriginalBytes {
public:
    // Every Original piece is at most this long, so that at() can hand it out from one block.
    static constexpr std::size_t kLongestPiece = 32 * 1024;

    struct CacheShape {
        std::size_t blockBytes = 1024 * 1024;
        std::size_t blocks = 32;
    };

    // Bytes already in memory.
    static std::shared_ptr<const OriginalBytes> inMemory(std::shared_ptr<const char[]> bytes, std::uint64_t size);
    // The open file `descriptor` (taken over, closed with the source), named `path`, as `loaded`.
    static std::shared_ptr<const OriginalBytes> onDemand(int descriptor, std::string path, FileIdentity loaded,
                                                         CacheShape shape);
    static std::shared_ptr<const OriginalBytes> onDemand(int descriptor, std::string path, FileIdentity loaded) {
        return onDemand(descriptor, std::move(path), loaded, CacheShape{});
    }
    ~OriginalBytes();
    OriginalBytes(const OriginalBytes&) = delete;
    OriginalBytes& operator=(const OriginalBytes&) = delete;

    std::uint64_t size() const { return m_size; }
    // The bytes [offset, offset + length), length at most kLongestPiece, within size(). The pointer stays
    // good while this thread fetches fewer than kPinnedBlocks other blocks (any source's): long enough
    // for the pieces a caller holds at once.
    static constexpr int kPinnedBlocks = 8;
    const char* at(std::uint64_t offset, std::size_t length) const;

    bool onDemand() const { return m_descriptor >= 0; }
    // The open file, -1 for bytes in memory.
    int descriptor() const { return m_descriptor; }
    const std::string& path() const { return m_path; }
    const FileIdentity& loaded() const { return m_loaded; }

    // Compares the file and its name with what was loaded now, and returns the worst change seen yet.
    FileChange check() const;
    // The worst change seen by the last check or read, without looking again.
    FileChange change() const { return m_change.load(std::memory_order_relaxed); }
    // After this program wrote the file named `path` itself: that version is the one to compare with.
    void expectPath(const FileIdentity& written) const;

private:
    struct Block;
    OriginalBytes() = default;
    std::shared_ptr<const Block> block(std::uint64_t index) const;
    std::shared_ptr<const Block> readBlock(std::uint64_t index) const;
    void noteChange(FileChange change) const;

    std::uint64_t m_id = 0; // tells sources apart in the threads' pins, whatever their address
    std::uint64_t m_size = 0;
    std::shared_ptr<const char[]> m_memory;
    int m_descriptor = -1;
    std::string m_path;
    FileIdentity m_loaded;
    CacheShape m_shape;

    mutable std::mutex m_lock; // the cache and the path's expected identity
    mutable FileIdentity m_pathIdentity;
    struct Cached {
        std::uint64_t index = 0;
        std::uint64_t used = 0;
        std::shared_ptr<const Block> block;
    };
    mutable std::vector<Cached> m_cache;
    mutable std::uint64_t m_clock = 0;
    mutable std::atomic<FileChange> m_change{FileChange::None};
};

// The identity of what stat() or fstat() returned.
FileIdentity identityOf(const struct ::stat& info);

} // namespace platform::text
