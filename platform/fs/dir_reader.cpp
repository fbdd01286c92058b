/*
 * Wraps a readdir stream over a duplicate of the caller's descriptor, so closing the stream leaves
 * the caller's open; the destructor closes it unless it was moved away.
 */
#include "platform/fs/dir_reader.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::fs {

SystemResult<DirReader> DirReader::open(int folder) {
    UniqueFd copy = TRY(system::dup(folder));
    // A duplicate shares the file offset: start from the first entry whoever read before.
    (void)system::lseek(copy.get(), 0, SEEK_SET);
    // fdopendir takes the descriptor only on success; until release() below, UniqueFd still closes
    // it.
    DIR* dir = ::fdopendir(copy.get());
    if (!dir)
        return SystemError{errno, "fdopendir"};
    copy.release(); // the stream owns it now
    return DirReader(dir);
}

DirReader::DirReader(DirReader&& other) noexcept : m_dir(std::exchange(other.m_dir, nullptr)) {}

DirReader::~DirReader() {
    if (m_dir)
        ::closedir(m_dir);
}

SystemResult<const dirent*> DirReader::next() {
    for (;;) {
        // readdir returns null both at the end and on error; only errno tells them apart, so it is
        // cleared first.
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (!entry) {
            if (errno != 0)
                return SystemError{errno, "readdir"};
            return static_cast<const dirent*>(nullptr);
        }
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        return entry;
    }
}

} // namespace platform::fs
