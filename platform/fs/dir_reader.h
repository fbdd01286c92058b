#pragma once
// Reads the entries of an open folder, "." and ".." left out. The folder's descriptor stays the
// caller's: the reader works on a duplicate of it, from the first entry.

#include "platform/fs/system.h"

#include <dirent.h>

namespace platform::fs {

class DirReader {
public:
    static SystemResult<DirReader> open(int folder);
    DirReader(DirReader&& other) noexcept;
    DirReader& operator=(DirReader&&) = delete;
    DirReader(const DirReader&) = delete;
    ~DirReader();

    // The next entry; nullptr at the end.
    SystemResult<const dirent*> next();

private:
    explicit DirReader(DIR* dir) : m_dir(dir) {}
    DIR* m_dir;
};

} // namespace platform::fs
