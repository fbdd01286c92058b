#pragma once
// The scan of the rest of a file loaded by its head (TextModel::prepareFileHead()): its regions are read
// and scanned in the background, on several threads, and handed out in the file's order, as many as are
// ready at a time, for the model to settle (TextModel::settle()). The builder holds the file's source
// open while it runs; destroying it stops the threads and waits for them.

#include "platform/text/model/original_bytes.h"
#include "platform/text/model/region_scan.h"
#include "platform/text/model/text_kinds.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::text {

class IndexBuilder {
public:
    // Scans `source`'s file as `encoding` in regions of `regionBytes` (0 for the usual, as the head was
    // cut), from region `first` on.
    IndexBuilder(std::shared_ptr<const OriginalBytes> source, TextEncoding encoding, std::size_t regionBytes,
                 std::size_t first);
    ~IndexBuilder();
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    enum class State {
        Running,
        Done,     // every region up to the limit is scanned (it may not all be taken yet)
        NotUtf8,  // a region is not valid UTF-8: the file is to be read again as Latin-1
        Failed,   // failure() tells why: ESTALE when the file changed underneath, or a read's errno
    };
    State state() const;
    int failure() const;

    // The regions scanned from the first not taken yet, in order, as many as follow one another.
    std::vector<ScannedRegion> takeReady();
    // The regions from `region` on are not wanted (the caller scanned them itself).
    void stopAt(std::size_t region);
    // Region `index` scanned on the calling thread, with the builder's own cuts; the builder's threads
    // keep off the disk meanwhile (once the step each is reading is done).
    Result<bool> scanHere(std::size_t index, ScannedRegion& out);
    std::size_t regions() const { return m_regions; }
    // The region the next takeReady() starts with.
    std::size_t nextToTake() const;
    std::uint64_t bytesScanned() const { return m_scanned.load(std::memory_order_relaxed); }

    // Waits until the state is no longer Running, telling `advanced` the bytes scanned every so often;
    // false when `advanced` returned false first.
    bool wait(const std::function<bool(std::uint64_t)>& advanced) const;

private:
    void work();
    void finish(State state, int failure);

    std::shared_ptr<const OriginalBytes> m_source;
    TextEncoding m_encoding;
    std::size_t m_regionBytes;
    std::size_t m_regions;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::size_t m_next;      // the next region a thread takes
    std::size_t m_taken;     // the next region takeReady() hands out
    std::size_t m_limit;     // regions from here are not scanned
    std::size_t m_finished;  // regions scanned, below the limit
    std::size_t m_first;
    std::map<std::size_t, ScannedRegion> m_ready;
    State m_state = State::Running;
    int m_failure = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_held{0}; // the threads wait while the caller reads
    std::condition_variable m_resume;
    std::atomic<std::uint64_t> m_scanned{0};
    std::vector<std::thread> m_threads;
};

} // namespace platform::text
