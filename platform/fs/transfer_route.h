#pragma once
// A second way between two volumes, for a volume that its mount folder reaches only slowly: a network
// drive whose own engine carries a copy or a move much faster than POSIX calls through the folder that
// mirrors it. The layer that knows such volumes installs one route for the process; the file system
// object offers each copy and move to it first, and does the work itself when the route does not take
// it. A route keeps the object's rules for the call it takes and its error texts (file_system_object.h),
// and says in its own header which rules its engine cannot keep.

#include "platform/core/result.h"
#include "platform/fs/file_system_object.h"

namespace platform::fs {

enum class Transfer { CopyFile, CopyFolder, MoveFile, MoveFolder };

class TransferRoute {
public:
    virtual ~TransferRoute() = default;
    // Whether this route takes `transfer` from `source` to `destination`. Cheap: decided from the paths
    // and at most a look at the destination. Called on the operation's thread, which may be any.
    virtual bool takes(Transfer transfer, const Path& source, const Path& destination) const = 0;
    // Carries out a transfer it takes. `overwrite` matters to the two copies only; `progress` may be null.
    virtual Result<void> carry(Transfer transfer, const Path& source, const Path& destination,
                               Overwrite overwrite, Progress* progress) const = 0;
};

// Installs the process's route (or none, with nullptr). Done once, before any operation starts; the
// route must outlive every operation.
void installTransferRoute(const TransferRoute* route);
const TransferRoute* installedTransferRoute();

} // namespace platform::fs
