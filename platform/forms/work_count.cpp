#include "platform/forms/work_count.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/system.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

class Counter {
public:
    Counter(CountBytes countBytes, WorkTally& tally, const std::atomic<bool>& stop)
        : m_countBytes(countBytes == CountBytes::Yes), m_tally(tally), m_stop(stop) {}

    // Counts the entry `name` of `dirFd`, of the type its folder listed (DT_UNKNOWN when not known); false
    // once stopped. Only a regular file whose bytes are wanted, or an entry of unknown type, costs a stat;
    // an entry that cannot be read (it has gone, say) is passed over.
    bool entry(int dirFd, const char* name, unsigned type) {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        std::uint64_t size = 0;
        if (type == DT_UNKNOWN || (type == DT_REG && m_countBytes)) {
            auto stat = fs::system::fstatat(dirFd, name, AT_SYMLINK_NOFOLLOW);
            if (!stat)
                return true;
            type = IFTODT(stat.value().mode);
            size = stat.value().size;
        }
        m_tally.items.fetch_add(1, std::memory_order_relaxed);
        if (type == DT_REG && m_countBytes)
            m_tally.bytes.fetch_add(size, std::memory_order_relaxed);
        if (type != DT_DIR)
            return true;
        auto folder = fs::system::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (!folder)
            return true;
        auto reader = fs::DirReader::open(folder.value().get());
        if (!reader)
            return true;
        for (;;) {
            auto child = reader.value().next();
            if (!child || !child.value())
                return true;
            if (!entry(folder.value().get(), child.value()->d_name, child.value()->d_type))
                return false;
        }
    }

private:
    const bool m_countBytes;
    WorkTally& m_tally;
    const std::atomic<bool>& m_stop;
};

} // namespace

void countWork(const std::string& path, CountBytes countBytes, WorkTally& tally,
               const std::atomic<bool>& stop) {
    if (Counter(countBytes, tally, stop).entry(AT_FDCWD, path.c_str(), DT_UNKNOWN))
        tally.complete.store(true);
}

} // namespace platform
