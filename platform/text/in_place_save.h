#pragma once
// The save of a file that must stay the one file it is (other names, another's ownership): the new
// content is written into the file itself. Before that, its old content is copied in full to a backup
// beside it (kept_backup.h), flushed and given a visible name; the backup goes once the new content is
// on the disk, and is copied back if the write fails. When the copy back fails too, the backup stays
// and the error names it. A run that is killed or loses power part-way leaves either the old content
// in the file or a whole backup of it under a name the user can see.

#include "platform/text/text_file.h"

#include <sys/stat.h>

#include <optional>
#include <string>

namespace platform {

// Writes what `produce` makes into `target`, the file that `old` describes and the user named `path`.
// Returns nothing, having touched nothing, when we may not write the file itself, so that the caller
// replaces it instead.
// Before anything is written, a volume without room for the backup is named in the error.
std::optional<Result<void>> writeInPlace(const std::string& target, const struct stat& old, const QString& path,
                                         const std::function<Result<void>(const ContentWriter&)>& produce);

} // namespace platform
