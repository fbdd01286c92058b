#pragma once
// Copying and moving one file onto or from a network drive with GIO's own transfer. Through the FUSE
// folder every write and read is a round trip through two daemons, which made a copy several times
// slower than the desktop's own copy of the same file; GIO's transfer streams to the server directly.
//
// It is used only for a single file going between a network drive and another volume (both paths as
// the window gives them, in the FUSE folder for the network side), and keeps the file system object's
// rules (file_system_object.h) for CopyFile and MoveFile: where the copy goes, the source a regular
// file, no copy onto the source itself, an existing file replaced only with overwrite Yes and never when
// it is read-only or a folder, a move never replacing anything; the copy written under a temporary name
// beside its place and renamed only when complete, removed on a failure or a cancel; a move's source
// removed only once the copy is complete and only if it is unchanged since (size and modification time;
// GIO gives a remote file no inode). Onto a local disk, a file that replaces another and a move's copy
// are flushed before they take their name and their folder after, so a move's source goes only once its
// copy is on the disk. Progress is reported and cancellation polled as GIO goes. What it cannot keep:
// onto a network drive nothing is flushed (GIO has no flush, and on such a drive a flush reaches no disk
// anyway, see network_mounts.h), and errors carry GIO's reason.
// Messages have the file system object's shape: Cannot copy "SOURCE" to "DESTINATION": REASON.

#include "platform/core/result.h"
#include "platform/fs/file_system_object.h"

namespace platform {

// True when one of the two lies on a network drive and the other on another volume, so that a single
// file's copy or move between them goes by GIO's transfer. Safe on any thread.
bool goesByGioTransfer(const fs::Path& source, const fs::Path& destination);

Result<void> copyFileByGio(const fs::Path& source, const fs::Path& destination, fs::Overwrite overwrite,
                           fs::Progress* progress);
Result<void> moveFileByGio(const fs::Path& source, const fs::Path& destination, fs::Progress* progress);

} // namespace platform
