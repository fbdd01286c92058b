// Runs one call of the file system object from the command line, for whole-program timings beside
// cp, rm and mv:  fs_op copyfile|copyfolder|movefile|movefolder SOURCE DESTINATION
//                 fs_op deletefile|deletefolder|trashfolder PATH
// Exits 0 on success; prints the error text and exits 1 otherwise.

#include "platform/fs/file_system_object.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace platform::fs;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OPERATION PATH [DESTINATION]\n", argv[0]);
        return 2;
    }
    const char* op = argv[1];
    const Path first(argv[2]);
    const Path second(argc > 3 ? argv[3] : "");
    FileSystemObject fso;
    platform::Result<void> result = platform::Error(EINVAL, "unknown operation");
    if (!std::strcmp(op, "copyfile"))
        result = fso.CopyFile(first, second, Overwrite::Yes);
    else if (!std::strcmp(op, "copyfolder"))
        result = fso.CopyFolder(first, second, Overwrite::Yes);
    else if (!std::strcmp(op, "movefile"))
        result = fso.MoveFile(first, second);
    else if (!std::strcmp(op, "movefolder"))
        result = fso.MoveFolder(first, second);
    else if (!std::strcmp(op, "deletefile"))
        result = fso.DeleteFile(first, Force::No);
    else if (!std::strcmp(op, "deletefolder"))
        result = fso.DeleteFolder(first, Force::No);
    else if (!std::strcmp(op, "trashfolder"))
        result = fso.TrashFolder(first, Force::No);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text().c_str());
        return 1;
    }
    return 0;
}
