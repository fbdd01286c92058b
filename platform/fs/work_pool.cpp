#include "platform/fs/work_pool.h"

#include "platform/fs/system.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace platform::fs {

namespace {

// How often the waiting thread passes the workers' progress on and polls for a cancel: well within the
// 100 ms a cancel may take.
constexpr auto kReportEvery = std::chrono::milliseconds(20);
// Past this, more threads only queue on the same folder locks and journal.
constexpr unsigned kMostThreads = 8;
constexpr unsigned kMostThreadsOnARotatingDisk = 4;
constexpr unsigned kLeastThreadsForFolders = 5;

} // namespace

WorkPool::WorkPool(unsigned workers, std::size_t mostWaiting) : m_mostWaiting(mostWaiting) {
    m_threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w)
        m_threads.emplace_back([this, w] { work(w); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        m_counts.stop = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool WorkPool::offer(Task task) {
    if (m_threads.empty() || stopping())
        return false;
    {
        std::lock_guard guard(m_lock);
        // Room only while a worker is free to take it soon: a piece waiting long is better done now.
        if (m_closed || m_queue.size() >= m_mostWaiting || m_busy + m_queue.size() >= m_threads.size() * 2)
            return false;
        m_queue.push_back({m_offered++, std::move(task)});
    }
    m_ready.notify_one();
    return true;
}

void WorkPool::work(unsigned worker) {
    ProgressMeter meter(&m_counts);
    std::unique_lock guard(m_lock);
    for (;;) {
        m_ready.wait(guard, [this] { return !m_queue.empty() || m_closed; });
        if (m_queue.empty())
            return;
        Queued piece = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        guard.unlock();
        Result<void> done = stopping() ? Result<void>(Error::cancelled()) : piece.task(worker, meter);
        piece.task = nullptr; // its descriptors close here, outside the lock
        guard.lock();
        --m_busy;
        if (!done && !done.error().isCancelled()) {
            if (!m_failure || piece.order < m_failure->first)
                m_failure.emplace(piece.order, done.releaseError());
            m_counts.stop = true;
        }
        if (m_busy == 0 && m_queue.empty())
            m_idle.notify_all();
    }
}

void WorkPool::report(ProgressMeter& meter) {
    const std::uint64_t bytes = m_counts.bytes.load(std::memory_order_relaxed);
    const std::uint64_t items = m_counts.items.load(std::memory_order_relaxed);
    if (bytes != m_reportedBytes || items != m_reportedItems) {
        meter.add(bytes - m_reportedBytes, items - m_reportedItems);
        m_reportedBytes = bytes;
        m_reportedItems = items;
    }
    if (meter.cancelRequested())
        m_counts.stop = true;
}

Result<void> WorkPool::finish(ProgressMeter& meter) {
    std::unique_lock guard(m_lock);
    while (m_busy > 0 || !m_queue.empty()) {
        m_idle.wait_for(guard, kReportEvery);
        guard.unlock();
        report(meter);
        guard.lock();
    }
    guard.unlock();
    report(meter);
    std::lock_guard again(m_lock);
    if (m_failure)
        return std::move(m_failure->second);
    if (m_counts.stop)
        return Error::cancelled();
    return {};
}

namespace {

// A paravirtual disk (virtio) is given no rotation rate by most hosts, and the kernel then calls it
// rotational whatever lies behind it. On this kind of machine it answered random reads at about 200 us
// each (5,000 a second, no seeking heads), so its flag is no sign of a rotating medium. The block device's
// entry under /sys/dev/block leads into the virtio device it sits on.
bool virtualDisk(const std::string& deviceEntry) {
    auto entry = system::readlinkat(AT_FDCWD, deviceEntry.c_str(), 128);
    return entry && entry.value().find("/virtio") != std::string::npos;
}

// Whether the volume `dev` lies on a rotating disk: its block device's queue says so (a partition's is
// its disk's). Volumes of no block device (tmpfs, network, FUSE) do not.
bool rotational(dev_t dev) {
    if (major(dev) == 0)
        return false;
    const std::string base = "/sys/dev/block/" + std::to_string(major(dev)) + ':' + std::to_string(minor(dev));
    if (virtualDisk(base))
        return false;
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        auto fd = system::open((base + queue).c_str(), O_RDONLY);
        if (!fd)
            continue;
        char flag = '0';
        if (auto got = system::read(fd.value().get(), &flag, 1); got && got.value() == 1)
            return flag == '1';
    }
    return false;
}

} // namespace

unsigned treeWorkers(int source, int target, TreeWork work) {
    const auto from = system::fstat(source), to = system::fstat(target);
    if (!from || !to)
        return 0;
    // The cores this process may run on (taskset, a container's quota of cpus), not all the machine's.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)))
                               : std::max(1u, std::thread::hardware_concurrency());
    // A rotating disk (or one that says so, as many virtual disks do) gets fewer: the heads would go
    // back and forth between the workers' files where the cache does not hold them.
    const bool slow =
        work == TreeWork::Contents && (rotational(from.value().dev) || rotational(to.value().dev));
    if (work == TreeWork::Metadata)
        // Reading metadata the cache mostly holds keeps a core busy: one thread to a core.
        return std::min(cores, kMostThreads) - 1;
    if (work == TreeWork::FoldersOnly)
        // Removing entries waits on the file system's locks and journal more than on a core: a few
        // threads more than cores still gain.
        return std::min(std::max(cores, kLeastThreadsForFolders), kMostThreads) - 1;
    return std::min(cores, slow ? kMostThreadsOnARotatingDisk : kMostThreads) - 1;
}

} // namespace platform::fs
