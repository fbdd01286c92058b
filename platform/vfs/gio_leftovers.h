#pragma once
// What a transfer wrote under a temporary name and could not remove after a failure, because the
// server had gone away: the entry is remembered by its location (the server's, not the FUSE folder's,
// which goes with the mount) and removed once that server answers again, at the start of the next
// transfer of this run. Safe on any thread.

#include "platform/vfs/gio_handles.h"

namespace platform::gio {

// Removes `entry` (a file, or a folder with everything in it) without following links. True when it is
// gone, or was never there.
bool removeEntry(GFile* entry, GCancellable* cancellable = nullptr);

// Removes `entry` now or, failing that, remembers it for later.
void removeOrRemember(GFile* entry);

// Tries again to remove every entry remembered; those that are gone are forgotten.
void removeRememberedLeftovers();

} // namespace platform::gio
