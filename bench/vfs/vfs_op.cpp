// Copies or moves one file as the main window does, from the command line, for whole-program timings
// beside gio copy and scp:  vfs_op copyfile|movefile SOURCE DESTINATION
// Between a network drive and another volume it goes by GIO's transfer, otherwise by the file system
// object. Exits 0 on success; prints the error text and exits 1 otherwise.

#include "platform/fs/file_system_object.h"
#include "platform/vfs/gio_transfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace platform;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s copyfile|movefile SOURCE DESTINATION\n", argv[0]);
        return 2;
    }
    const fs::Path source(argv[2]);
    const fs::Path destination(argv[3]);
    const bool byGio = goesByGioTransfer(source, destination);
    Result<void> result = Error(EINVAL, "unknown operation");
    if (!std::strcmp(argv[1], "copyfile"))
        result = byGio ? copyFileByGio(source, destination, fs::Overwrite::Yes, nullptr)
                       : fs::FileSystemObject().CopyFile(source, destination, fs::Overwrite::Yes);
    else if (!std::strcmp(argv[1], "movefile"))
        result = byGio ? moveFileByGio(source, destination, nullptr)
                       : fs::FileSystemObject().MoveFile(source, destination);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.error().text().c_str());
        return 1;
    }
    return 0;
}
