#pragma once
// Counts the work of one operation and passes it to the caller's Progress, if any; the one place the
// operations ask whether to stop.

#include "platform/fs/file_system_object.h"

#include <cstdint>

namespace platform::fs {

class ProgressMeter {
public:
    explicit ProgressMeter(Progress* progress) : m_progress(progress) {}

    bool cancelRequested() const { return m_cancellable && m_progress && m_progress->cancelRequested(); }
    // For the last stretch of an operation that is better finished than left half-way.
    void ignoreCancel() { m_cancellable = false; }
    void addBytes(std::uint64_t bytes) {
        m_bytes += bytes;
        report();
    }
    void addItem() { addItems(1); }
    void addItems(std::uint64_t items) {
        m_items += items;
        report();
    }

private:
    void report() {
        if (m_progress)
            m_progress->advanced(m_bytes, m_items);
    }

    Progress* m_progress;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_items = 0;
    bool m_cancellable = true;
};

} // namespace platform::fs
