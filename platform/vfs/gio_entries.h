#pragma once
// What the GIO transfers share: a failure as an errno and GIO's reason, an entry as GIO describes it,
// and the paths of the FUSE folder read as the file system object reads its paths.

#include "platform/core/result.h"
#include "platform/vfs/gio_handles.h"

#include <cstdint>
#include <string>

namespace platform::gio {

struct Failure {
    int code;
    std::string reason;
};

// Takes `error` (freed here) as a failure with the errno nearest to its code.
Failure fromGError(GError* error);
// The same, with `doing "path"` after the reason, as the file system object names a failed entry.
Failure fromGError(GError* error, const char* doing, const std::string& path);

std::string quoted(const std::string& path);

// The network mount a path lies on: its entry in the FUSE folder, or empty for a path elsewhere. From the
// path alone, so that it may be asked on any thread.
std::string networkMountOf(const std::string& path);

std::string baseName(const std::string& path);
std::string parentOf(const std::string& path);

// The file at `path`; under the FUSE folder GIO gives the server's own file, not the FUSE one.
GFile* fileAt(const std::string& path);

struct Entry {
    GFileType type = G_FILE_TYPE_UNKNOWN;
    bool exists = false;
    bool readOnly = false;
    goffset size = 0;
    guint64 modified = 0;
    guint32 modifiedMicroseconds = 0;
    std::string id; // id::file, where the backend gives one
};

// The entry at `file`, or one that does not exist.
Result<Entry, Failure> entryAt(GFile* file, GFileQueryInfoFlags flags);
// Same size and modification time: a file unchanged since it was read, as far as GIO can tell (it gives
// a remote file no inode).
bool sameState(const Entry& a, const Entry& b);

// Where `source` goes, as the file system object reads a destination: into an existing folder (or one
// named with a trailing "/") under its own name, otherwise as that path.
Result<std::string, Failure> targetOf(const std::string& source, const std::string& destination);

} // namespace platform::gio
