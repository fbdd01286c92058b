#pragma once
// Copying a stretch of one open file into another at a given offset, for a save that keeps the
// unchanged parts of a large file, in the ways the file layer copies files (see platform/fs/copy_data.h):
// inside the kernel where the file systems allow, by read and write otherwise.

#include "platform/core/result.h"

#include <QString>

#include <cstdint>

namespace platform {

// Copies [offset, offset + size) of `source` to `out` from `outOffset` on. A source that ends sooner
// (cut short by another program) fails, as does any read or write; the error names `path`, the file
// being saved.
Result<void> copyFileRange(int source, std::uint64_t offset, int out, std::uint64_t outOffset, std::uint64_t size,
                           const QString& path);

} // namespace platform
