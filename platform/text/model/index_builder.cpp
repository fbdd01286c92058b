/*
 * Worker threads claim region numbers from one shared counter, scan them without the lock and put
 * the results in an ordered map, from which takeReady() hands out the unbroken run at the front.
 * m_lock guards the counters, the map and the state; the stop flag, the hold count and the byte
 * count are atomic, so the scanning loop can read them without it. The state leaves Running once
 * the finished count reaches the limit, or at the first failure, which also stops the other
 * threads.
 */
#include "platform/text/model/index_builder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform::text {

// The region count is rounded up: 10 bytes in regions of 4 give (10 + 3) / 4 = 3. The finished
// count starts at the first region, not at 0, so that it can be compared with the limit directly.
IndexBuilder::IndexBuilder(std::shared_ptr<const OriginalBytes> source, TextEncoding encoding,
                           std::size_t regionBytes, std::size_t first)
    : m_source(std::move(source)), m_encoding(encoding), m_regionBytes(RegionScanner::regionSize(regionBytes)),
      m_regions(static_cast<std::size_t>((m_source->size() + m_regionBytes - 1) / m_regionBytes)),
      m_next(std::min(first, m_regions)), m_taken(m_next), m_limit(m_regions), m_finished(m_next),
      m_first(m_next) {
    if (m_next >= m_limit) {
        m_state = State::Done;
        return;
    }
    // hardware_concurrency() may return 0, hence the lower bound of 1; no more threads start than
    // there are regions left.
    const std::size_t threads =
        std::min<std::size_t>(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8), m_limit - m_next);
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

IndexBuilder::~IndexBuilder() {
    {
        // Set under the lock, so that a paused thread can't test the flag, miss the notification
        // and then sleep through the join.
        const std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_resume.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void IndexBuilder::finish(State state, int failure) {
    // Under m_lock. A failure stands over anything but an earlier one.
    if (m_state == State::Running || (m_state == State::Done && state != State::Done)) {
        m_state = state;
        m_failure = failure;
    }
    if (state != State::Done)
        m_stop = true;
    m_changed.notify_all();
    m_resume.notify_all();
}

void IndexBuilder::work() {
    RegionScanner scanner(m_source->descriptor(), m_source->size(), m_encoding, m_regionBytes);
    // The scanner calls this from within scan(), which work() runs without m_lock; holding it
    // there would deadlock here.
    scanner.setPause([this] {
        if (m_held.load() == 0)
            return;
        std::unique_lock guard(m_lock);
        m_resume.wait(guard, [this] { return m_held.load() == 0 || m_stop.load(); });
    });
    ScannedRegion region;
    while (!m_stop.load(std::memory_order_relaxed)) {
        std::size_t index;
        {
            const std::lock_guard guard(m_lock);
            if (m_next >= m_limit)
                return;
            index = m_next++;
        }
        auto scanned = scanner.scan(index, region);
        const std::lock_guard guard(m_lock);
        if (!scanned) {
            finish(State::Failed, scanned.error().code());
            return;
        }
        if (!scanned.value()) {
            finish(State::NotUtf8, 0);
            return;
        }
        m_scanned += region.to - region.from;
        // stopAt() may have lowered the limit while this region was being scanned.
        if (index < m_limit) {
            m_ready.emplace(index, std::move(region));
            region = ScannedRegion{};
            ++m_finished;
        }
        if (m_finished >= m_limit && m_state == State::Running) {
            // A file rewritten while it was read is not taken: its pieces might not add up. One that grew
            // (a log being written) is taken as far as it went when the load began.
            if (m_source->check() == FileChange::Rewritten)
                finish(State::Failed, ESTALE);
            else
                finish(State::Done, 0);
        }
    }
}

IndexBuilder::State IndexBuilder::state() const {
    const std::lock_guard guard(m_lock);
    return m_state;
}

int IndexBuilder::failure() const {
    const std::lock_guard guard(m_lock);
    return m_failure;
}

std::size_t IndexBuilder::nextToTake() const {
    const std::lock_guard guard(m_lock);
    return m_taken;
}

std::vector<ScannedRegion> IndexBuilder::takeReady() {
    std::vector<ScannedRegion> taken;
    const std::lock_guard guard(m_lock);
    if (m_state == State::NotUtf8 || m_state == State::Failed)
        return taken;
    // With 2 next to take and 2, 3 and 5 ready, this hands out 2 and 3; 5 stays until 4 is there.
    for (auto at = m_ready.begin(); at != m_ready.end() && at->first == m_taken && m_taken < m_limit;
         at = m_ready.erase(at)) {
        taken.push_back(std::move(at->second));
        ++m_taken;
    }
    return taken;
}

void IndexBuilder::stopAt(std::size_t region) {
    const std::lock_guard guard(m_lock);
    if (region >= m_limit)
        return;
    // Regions already handed out can't be withdrawn, so the limit never drops below them.
    m_limit = std::max(region, m_taken);
    m_ready.erase(m_ready.lower_bound(m_limit), m_ready.end());
    // Regions below the limit that are scanned or being scanned: those finished are counted already,
    // and a thread that ends one past the limit drops it.
    std::size_t finished = m_taken + m_ready.size();
    m_finished = std::min(m_finished, finished);
    if (m_next > m_limit)
        m_next = m_limit;
    // The threads may all have returned by now, leaving nobody else to end the scan.
    if (m_state == State::Running && m_finished >= m_limit) {
        if (m_source->check() == FileChange::Rewritten)
            finish(State::Failed, ESTALE);
        else
            finish(State::Done, 0);
    }
}

Result<bool> IndexBuilder::scanHere(std::size_t index, ScannedRegion& out) {
    // A count rather than a flag, so that overlapping calls keep the threads paused until the last
    // one ends.
    ++m_held;
    RegionScanner scanner(m_source->descriptor(), m_source->size(), m_encoding, m_regionBytes);
    Result<bool> scanned = scanner.scan(index, out);
    {
        const std::lock_guard guard(m_lock);
        --m_held;
    }
    m_resume.notify_all();
    return scanned;
}

bool IndexBuilder::wait(const std::function<bool(std::uint64_t)>& advanced) const {
    std::unique_lock guard(m_lock);
    while (m_state == State::Running) {
        m_changed.wait_for(guard, std::chrono::milliseconds(50));
        // Released so that the threads can go on and `advanced` may call methods that take the
        // lock.
        guard.unlock();
        const bool goOn = !advanced || advanced(m_scanned.load(std::memory_order_relaxed));
        guard.lock();
        if (!goOn)
            return false;
    }
    return true;
}

} // namespace platform::text
