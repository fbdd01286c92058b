#pragma once
// The texts of the text file reader's and writer's failures: what was being done, the file as the
// user named it, and the system's reason, e.g.
//     Cannot save "/home/a/notes.txt": No space left on device.

#include "platform/core/result.h"

#include <QString>

#include <sys/types.h>

namespace platform {

Error fileError(const char* action, const QString& path, int code);

// A node that is not a regular file is neither read nor written over.
Error notRegularFile(const char* action, const QString& path, mode_t mode);

} // namespace platform
