#include "platform/fs/dir_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::fs {

DirReader::DirReader(int dirFd) {
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        m_openError = errno;
        return;
    }
    // A duplicate shares the file offset: start from the first entry whoever read before.
    ::lseek(copy, 0, SEEK_SET);
    m_dir = ::fdopendir(copy);
    if (!m_dir) {
        m_openError = errno;
        ::close(copy);
    }
}

DirReader::~DirReader() {
    if (m_dir)
        ::closedir(m_dir);
}

const dirent* DirReader::next() {
    if (!m_dir)
        return nullptr;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (!entry) {
            m_readError = errno;
            return nullptr;
        }
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        return entry;
    }
}

} // namespace platform::fs
