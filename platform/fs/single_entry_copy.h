#pragma once
// Copying one entry to the place it goes to. A regular file is written in full as a ReplacingFile
// beside its name, so that a failure part-way leaves whatever had that name untouched and nothing of
// ours behind; links, pipes, sockets and devices are made in one call each.

#include "platform/core/result.h"
#include "platform/fs/copy_data.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/replacing_file.h"

#include <string>

namespace platform::fs {

// A complete copy of the regular file open as `in` (statx `stat`), with its mode and times, that is to
// take the name `name` of `folder` once the caller commits it. A failure or a cancel leaves nothing.
Result<ReplacingFile> writeCopyBeside(int in, const FileStat& stat, int folder, const std::string& name,
                                      Ownership ownership, CopyMethod& method, Writeback writeback,
                                      ProgressMeter& meter);

// Makes a link, pipe, socket or device like `stat` (a link leading to `linkTarget`) as `name` of
// `folder`; fails with EEXIST when the name is taken.
SystemResult<void> makeLike(int folder, const char* name, const FileStat& stat,
                            const std::string& linkTarget);

} // namespace platform::fs
