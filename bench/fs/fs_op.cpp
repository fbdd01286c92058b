// Runs one call of the file system object from the command line, for whole-program timings beside
// cp, rm and mv:  fs_op copyfile|copyfolder|movefile|movefolder SOURCE DESTINATION
//                 fs_op deletefile|deletefolder PATH
// Exits 0 on success; prints the error text and exits 1 otherwise.

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/fs/file_system_object.h"

#include <cstdio>
#include <cstring>

using namespace platform::fs;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OPERATION PATH [DESTINATION]\n", argv[0]);
        return 2;
    }
    const char* op = argv[1];
    const QString first = platform::pathFromBytes(argv[2]);
    const QString second = argc > 3 ? platform::pathFromBytes(argv[3]) : QString();
    FileSystemObject fso;
    platform::Result<void> result = platform::errorFromText(EINVAL, QStringLiteral("unknown operation"));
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
    if (!result) {
        std::fprintf(stderr, "%s\n", platform::pathToBytes(platform::errorText(result.error())).c_str());
        return 1;
    }
    return 0;
}
