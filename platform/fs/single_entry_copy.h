#pragma once
// Copying one entry beside the place it goes to: the copy is written in full under a temporary name in
// the target folder and only then renamed into place, so that a failure part-way leaves whatever had
// that name untouched and nothing of ours behind.

#include "platform/core/result.h"
#include "platform/fs/copy_data.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/progress_meter.h"

#include <string>

namespace platform::fs {

// Writes a complete copy of the regular file open as `in` (statx `stat`) into `folder` under a new
// temporary name, which it returns. On failure (or cancellation) nothing is left.
Result<std::string> writeCopyBeside(int in, const FileStat& stat, int folder, Ownership ownership,
                                    CopyMethod& method, ProgressMeter& meter);

// The same for the link, pipe, socket or device `name` of `sourceFolder`.
Result<std::string> makeCopyBeside(int sourceFolder, const std::string& name, const FileStat& stat,
                                   int folder, Ownership ownership);

enum class Replace { No, Yes };

// Renames the temporary entry to `name`, replacing an entry of that name only when told to.
// On failure the temporary entry is removed.
Result<void> putInPlace(int folder, const std::string& temporary, const std::string& name, Replace replace);

// Reads the target of the link `name` of `folder` (statx `stat`). Returns 0 or errno.
int readLink(int folder, const char* name, const FileStat& stat, std::string& target);

// Makes a link, pipe, socket or device like `stat` as `name` in `folder`. Returns 0 or errno.
int makeLike(int folder, const char* name, const FileStat& stat, const std::string& linkTarget);

} // namespace platform::fs
