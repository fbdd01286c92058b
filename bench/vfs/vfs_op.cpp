// Copies or moves as the main window does, from the command line, for whole-program timings beside gio
// copy and scp:  vfs_op copyfile|movefile|copyfolder SOURCE DESTINATION [fuse]
// The file system object takes the network drives' transfer route where it applies; "fuse" keeps it to
// the FUSE folder, for comparison. Exits 0 on success; prints the error text and exits 1 otherwise.

#include "platform/fs/file_system_object.h"
#include "platform/vfs/network_transfer_route.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace platform;

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s copyfile|movefile|copyfolder SOURCE DESTINATION [fuse]\n", argv[0]);
        return 2;
    }
    // The route comes with the library that knows the drives; naming it keeps the linker from
    // dropping that library from a program that otherwise calls only the file system object.
    if (fs::installedTransferRoute() != &networkTransferRoute())
        return 3;
    const fs::Path source(argv[2]);
    const fs::Path destination(argv[3]);
    const fs::Route route = argc == 5 && !std::strcmp(argv[4], "fuse") ? fs::Route::MountFolder : fs::Route::Installed;
    fs::FileSystemObject fso(nullptr, route);
    Result<void> result = Error(EINVAL, "unknown operation");
    if (!std::strcmp(argv[1], "copyfile"))
        result = fso.CopyFile(source, destination, fs::Overwrite::Yes);
    else if (!std::strcmp(argv[1], "movefile"))
        result = fso.MoveFile(source, destination);
    else if (!std::strcmp(argv[1], "copyfolder"))
        result = fso.CopyFolder(source, destination, fs::Overwrite::Yes);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.error().text().c_str());
        return 1;
    }
    return 0;
}
