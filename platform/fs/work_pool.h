#pragma once
// A bounded pool of worker threads for the tree operations: the thread that runs an operation offers
// it pieces of work (a folder of a tree, with its descriptors) while it walks, and does the piece itself
// when the pool has no room, so that the number of pieces waiting, and of the descriptors they hold,
// stays bounded. Only the operation's own thread talks to the caller's Progress: the workers count into
// SharedCounts, which finish() passes on while it waits, and they stop when the Progress asks it or a
// piece fails. The failure reported is that of the piece offered first.

#include "platform/core/result.h"
#include "platform/fs/progress_meter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform::fs {

class WorkPool {
public:
    // A piece of work, run on worker `worker` (0 .. workers - 1) with that worker's meter.
    using Task = std::function<Result<void>(unsigned worker, ProgressMeter& meter)>;

    // `workers` threads (none: offer() always declines), at most `mostWaiting` pieces waiting.
    WorkPool(unsigned workers, std::size_t mostWaiting);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    unsigned workers() const { return static_cast<unsigned>(m_threads.size()); }
    // Takes the piece unless the pool is full or stopping; the caller does it itself then.
    bool offer(Task task);
    // Whether a piece failed or a stop was asked: the walk should end.
    bool stopping() const { return m_counts.stop.load(std::memory_order_relaxed); }
    // Stops the workers' pieces at their next entry (the operation's own thread met a failure).
    void stop() { m_counts.stop = true; }
    // Passes what the workers did since the last call to `meter`, and its wish to stop to them.
    void report(ProgressMeter& meter);
    // Waits for every piece, reporting meanwhile; the first failure by order offered, if any, or a
    // cancellation when the Progress stopped them.
    Result<void> finish(ProgressMeter& meter);

private:
    struct Queued {
        std::uint64_t order;
        Task task;
    };
    void work(unsigned worker);

    std::vector<std::thread> m_threads;
    std::size_t m_mostWaiting;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<Queued> m_queue;
    unsigned m_busy = 0;
    bool m_closed = false;
    std::uint64_t m_offered = 0;
    std::optional<std::pair<std::uint64_t, Error>> m_failure; // the first by order offered
    SharedCounts m_counts;
    std::uint64_t m_reportedBytes = 0;
    std::uint64_t m_reportedItems = 0;
};

// What the workers of a tree operation mostly do: read and write files' contents, change folders, or
// read folders and their entries' metadata.
enum class TreeWork { Contents, FoldersOnly, Metadata };

// How many workers a tree operation between the folders `source` and `target` gets besides its own
// thread: from the cores this process may run on, fewer for contents on a rotating disk (whose heads
// parallel reads would send back and forth); the changes of folders go through the journal alike.
unsigned treeWorkers(int source, int target, TreeWork work = TreeWork::Contents);

} // namespace platform::fs
