#pragma once
// Copying a folder onto or from a network drive with GIO's own transfer, several files at once. Through
// the FUSE folder each file of a tree costs several round trips through two daemons one after another;
// GIO's transfer streams each file in one request, and the server's daemon carries several requests at
// once over its one connection, so a tree of small files goes several times faster.
//
// It is used for a folder going between a network drive and another volume as a new folder (nothing of
// its name at its place; a copy that merges into an existing folder goes through the FUSE folder, where
// the file system object's per-entry rules for replacing apply). It keeps the rules of the file system
// object's CopyFolder for that case: where the copy goes; links copied as links, never followed; the
// whole tree written under a temporary name beside its place and given its name only when complete,
// so nothing that looks like the copy exists before; a failure or a cancel removing everything it
// wrote (and, when the server has gone away meanwhile, removing it once the server is back,
// gio_leftovers.h); progress counted exactly (bytes of the files, and one item per file, link and
// folder); a cancel heard within a few tens of milliseconds, since every request in flight shares one
// GCancellable.
// What its engine cannot keep: pipes, sockets and devices cannot be made on such a drive, so a tree
// that holds one fails, naming it, and leaves nothing; the copy's folder times are set after its files
// are written, where the server allows it; durability is as for the FUSE folder (network_mounts.h).
// Messages have the file system object's shape: Cannot copy "SOURCE" to "DESTINATION": REASON.

#include "platform/core/result.h"
#include "platform/fs/file_system_object.h"

#include <string>

namespace platform {

// True when a copy of the folder `source` to `destination` would make a new folder (nothing has the
// name the copy would take). One look at the destination.
bool makesNewFolderByGio(const std::string& source, const std::string& destination);

Result<void> copyFolderByGio(const fs::Path& source, const fs::Path& destination, fs::Progress* progress);

} // namespace platform
