#pragma once
// Counts the work of one operation and passes it to the caller's Progress, if any; the one place the
// operations ask whether to stop.

#include "platform/fs/file_system_object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::fs {

// The work of several threads of one operation, gathered for the thread that talks to the Progress,
// and that thread's word to stop.
struct SharedCounts {
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> items{0};
    std::atomic<bool> stop{false};
};

class ProgressMeter {
public:
    explicit ProgressMeter(Progress* progress) : m_progress(progress) {}
    explicit ProgressMeter(std::nullptr_t) : m_progress(nullptr) {} // nobody to tell
    // For a worker thread: counts into `shared` and stops when it says so, never calling a Progress.
    explicit ProgressMeter(SharedCounts* shared) : m_progress(nullptr), m_shared(shared) {}

    bool cancelRequested() const {
        if (m_shared)
            return m_shared->stop.load(std::memory_order_relaxed);
        return m_cancellable && m_progress && m_progress->cancelRequested();
    }
    // For the last stretch of an operation that is better finished than left half-way.
    void ignoreCancel() { m_cancellable = false; }
    void addBytes(std::uint64_t bytes) {
        if (m_shared)
            m_shared->bytes.fetch_add(bytes, std::memory_order_relaxed);
        m_bytes += bytes;
        report();
    }
    void addItem() { addItems(1); }
    void addItems(std::uint64_t items) {
        if (m_shared)
            m_shared->items.fetch_add(items, std::memory_order_relaxed);
        m_items += items;
        report();
    }
    // Both at once, with one report.
    void add(std::uint64_t bytes, std::uint64_t items) {
        m_bytes += bytes;
        m_items += items;
        report();
    }

private:
    void report() {
        if (m_progress)
            m_progress->advanced(m_bytes, m_items);
    }

    Progress* m_progress;
    SharedCounts* m_shared = nullptr;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_items = 0;
    bool m_cancellable = true;
};

} // namespace platform::fs
