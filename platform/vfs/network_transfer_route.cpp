/*
 * Sorts transfers into those GIO carries and those it leaves, then hands each to its GIO function.
 * A caller asks takes() first; carry() does the work without repeating those checks. One constant
 * object serves the process, registered by a static initializer.
 */
#include "platform/vfs/network_transfer_route.h"

#include "platform/vfs/gio_transfer.h"
#include "platform/vfs/gio_tree_copy.h"

namespace platform {

namespace {

class NetworkTransferRoute final : public fs::TransferRoute {
public:
    bool takes(fs::Transfer transfer, const fs::Path& source, const fs::Path& destination) const override {
        if (!goesByGioTransfer(source, destination))
            return false;
        switch (transfer) {
        case fs::Transfer::CopyFile:
        case fs::Transfer::MoveFile:
            return true;
        case fs::Transfer::CopyFolder:
            // Asked only once the pair of paths has passed the test above; where the copy's name
            // is already taken, the answer is false.
            return makesNewFolderByGio(source.bytes(), destination.bytes());
        case fs::Transfer::MoveFolder:
            return false;
        }
        return false;
    }

    // `overwrite` reaches only the single-file copy.
    Result<void> carry(fs::Transfer transfer, const fs::Path& source, const fs::Path& destination,
                       fs::Overwrite overwrite, fs::Progress* progress) const override {
        switch (transfer) {
        case fs::Transfer::CopyFile:
            return copyFileByGio(source, destination, overwrite, progress);
        case fs::Transfer::MoveFile:
            return moveFileByGio(source, destination, progress);
        case fs::Transfer::CopyFolder:
            return copyFolderByGio(source, destination, progress);
        case fs::Transfer::MoveFolder:
            break;
        }
        // takes() declines folder moves, so only a caller that skipped it gets here.
        return fs::FileSystemObject(progress, fs::Route::MountFolder).MoveFolder(source, destination);
    }
};

// Defined above `installed` because statics of one file are initialized in order of definition.
const NetworkTransferRoute route;

// Loading the library that knows the network drives is what makes the file system object use them.
[[maybe_unused]] const bool installed = [] {
    fs::installTransferRoute(&route);
    return true;
}();

} // namespace

const fs::TransferRoute& networkTransferRoute() {
    return route;
}

} // namespace platform
