#pragma once
// The transfer route of the network drives (platform/fs/transfer_route.h), installed for the process
// when this library is loaded: between a network drive and another volume, a single file is copied or
// moved by GIO's transfer (gio_transfer.h) and a folder copied as a new folder by GIO several files at a
// time (gio_tree_copy.h). Everything else (a move of a folder, a copy that merges into an existing
// folder, anything within one drive) goes through the FUSE folder, by the file system object itself.

#include "platform/fs/transfer_route.h"

namespace platform {

const fs::TransferRoute& networkTransferRoute();

} // namespace platform
