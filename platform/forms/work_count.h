#pragma once
// Counting the work of a file operation ahead of it, so that its progress can say "how much of how
// much". The count runs on a thread of its own beside the operation, reading only metadata (the
// folders' listings, and a stat only where a size is wanted), and can be stopped at any time; the
// operation never waits for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What has been counted so far; `complete` once the whole tree has been seen.
struct WorkTally {
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> items{0};
    std::atomic<bool> complete{false};
};

// Fills `tally` and sets its `complete`; returns early, with `complete` unset, once `stop` is true.
using WorkCounter = std::function<void(WorkTally& tally, const std::atomic<bool>& stop)>;

enum class CountBytes { Yes, No };

// Counts `path` and, for a folder, everything under it: every entry (files, folders, links, the folder
// itself) is an item, and with CountBytes::Yes a regular file adds its size. Links are not followed. A
// folder that cannot be read counts as one item; the operation itself will meet and report it.
void countWork(const std::string& path, CountBytes countBytes, WorkTally& tally,
               const std::atomic<bool>& stop);

} // namespace platform
