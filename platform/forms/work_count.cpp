#include "platform/forms/work_count.h"

#include "platform/fs/dir_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int openFolderAt(int dirFd, const char* name) {
    int fd;
    do {
        fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The type and size of an entry, asking the file system for no more than that and never waiting on a
// network volume to be in sync. False when the entry cannot be read (it has gone, say).
bool typeAndSize(int dirFd, const char* name, unsigned& type, std::uint64_t& size) {
    struct statx sx;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE, &sx) != 0)
        return false;
    type = IFTODT(sx.stx_mode);
    size = sx.stx_size;
    return true;
}

class Counter {
public:
    Counter(CountBytes countBytes, WorkTally& tally, const std::atomic<bool>& stop)
        : m_countBytes(countBytes == CountBytes::Yes), m_tally(tally), m_stop(stop) {}

    // Counts the entry `name` of `dirFd`, of the type its folder listed (DT_UNKNOWN when not known); false
    // once stopped. Only a regular file whose bytes are wanted, or an entry of unknown type, costs a stat.
    bool entry(int dirFd, const char* name, unsigned type) {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        std::uint64_t size = 0;
        const bool needsStat = type == DT_UNKNOWN || (type == DT_REG && m_countBytes);
        if (needsStat && !typeAndSize(dirFd, name, type, size))
            return true;
        m_tally.items.fetch_add(1, std::memory_order_relaxed);
        if (type == DT_REG && m_countBytes)
            m_tally.bytes.fetch_add(size, std::memory_order_relaxed);
        if (type != DT_DIR)
            return true;
        const int folder = openFolderAt(dirFd, name);
        if (folder < 0)
            return true;
        bool going = true;
        {
            fs::DirReader reader(folder);
            while (going) {
                const dirent* child = reader.next();
                if (!child)
                    break;
                going = entry(folder, child->d_name, child->d_type);
            }
        }
        ::close(folder);
        return going;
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
