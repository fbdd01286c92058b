#pragma once
// Copying the bytes of one open regular file into another: by sharing the source's blocks where the
// file system can (a clone, as on XFS or btrfs), in the kernel where it can (copy_file_range, then
// sendfile), by read and write otherwise. Holes of a sparse source stay holes.

#include "platform/fs/file_stat.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/system.h"

namespace platform::fs {

// How the bytes are moved. An operation keeps one for all its files and steps down the list when the
// pair of file systems refuses a way, so that a refused call is paid once, not once per file.
enum class CopyMethod { Clone, KernelCopy, SendFile, ReadWrite };

enum class CopyOutcome { Done, Cancelled };

// When the copy's data goes to the disk. Early: each chunk is handed to the disk as soon as it is
// written, without waiting for it, for a copy that is flushed before it replaces a file (the flush then
// waits for little); Lazy: whenever the system likes, for a copy that is left unflushed.
enum class Writeback { Lazy, Early };

// Copies `in` (whose statx is `source`) into the empty file `out`. Cancelled when the caller's
// Progress asked to stop between chunks.
SystemResult<CopyOutcome> copyFileData(int in, const FileStat& source, int out, CopyMethod& method,
                                       Writeback writeback, ProgressMeter& meter);

// One step of a copy between given offsets, for callers that copy stretches of their own: moves up to
// `length` bytes of `in` from `inOffset` to `out` at `outOffset` by `method` (a clone, which is a whole
// file's way, counts as a kernel copy here). Returns the bytes moved; 0 where `in` ends.
SystemResult<std::size_t> copySome(CopyMethod method, int in, off_t inOffset, int out, off_t outOffset,
                                   std::size_t length);
// True when `error`, from a step that moved nothing, means the pair of file systems refuses the way
// tried; the next way down (nextCopyMethod) will do.
bool refusesCopyMethod(int error);
CopyMethod nextCopyMethod(CopyMethod method);

} // namespace platform::fs
