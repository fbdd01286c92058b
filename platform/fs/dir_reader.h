#pragma once
// Reads the entries of an open folder, "." and ".." left out. The folder's descriptor stays the
// caller's: the reader works on a duplicate of it.

#include <dirent.h>

namespace platform::fs {

class DirReader {
public:
    explicit DirReader(int dirFd);
    ~DirReader();
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;

    // 0 when the folder could be opened for reading, errno otherwise.
    int openError() const { return m_openError; }
    // The next entry, or nullptr at the end or on an error (then readError() is nonzero).
    const dirent* next();
    int readError() const { return m_readError; }

private:
    DIR* m_dir = nullptr;
    int m_openError = 0;
    int m_readError = 0;
};

} // namespace platform::fs
