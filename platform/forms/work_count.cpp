#include "platform/forms/work_count.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/file_stat.h"

#include <fcntl.h>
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

class Counter {
public:
    Counter(CountBytes countBytes, WorkTally& tally, const std::atomic<bool>& stop)
        : m_countBytes(countBytes == CountBytes::Yes), m_tally(tally), m_stop(stop) {}

    // Counts the entry `name` of `dirFd`; false once stopped.
    bool entry(int dirFd, const char* name) {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        fs::FileStat stat;
        if (fs::statAt(dirFd, name, AT_SYMLINK_NOFOLLOW, stat) != 0)
            return true;
        m_tally.items.fetch_add(1, std::memory_order_relaxed);
        if (stat.isRegular() && m_countBytes)
            m_tally.bytes.fetch_add(stat.size, std::memory_order_relaxed);
        if (!stat.isDir())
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
                going = entry(folder, child->d_name);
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
    if (Counter(countBytes, tally, stop).entry(AT_FDCWD, path.c_str()))
        tally.complete.store(true);
}

} // namespace platform
