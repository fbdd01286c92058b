#include "platform/fs/single_entry_copy.h"

#include "platform/fs/fs_error.h"

#include <sys/stat.h>

namespace platform::fs {

SystemResult<void> makeLike(int folder, const char* name, const FileStat& stat,
                            const std::string& linkTarget) {
    if (stat.isLink())
        return system::symlinkat(linkTarget.c_str(), folder, name);
    // Pipes, sockets and devices are made anew, as a copy of a tree does; they hold no file contents.
    const mode_t mode = (stat.mode & S_IFMT) | (stat.mode & kKeptModeBits);
    TRY_VOID(system::mknodat(folder, name, mode, stat.rdev));
    // mknodat applied the umask; the copy keeps the source's bits.
    return system::fchmodat(folder, name, stat.mode & kKeptModeBits, 0);
}

Result<ReplacingFile> writeCopyBeside(int in, const FileStat& stat, int folder, const std::string& name,
                                      Ownership ownership, CopyMethod& method, Writeback writeback,
                                      ProgressMeter& meter) {
    ReplacingFile out = TRY(worded(ReplacingFile::createUnnamed(folder, name, 0600)));
    if (TRY(worded(copyFileData(in, stat, out.fd(), method, writeback, meter))) == CopyOutcome::Cancelled)
        return Error::cancelled();
    TRY_VOID(worded(keepAttributes(out.fd(), stat, ownership, SetMode::Yes)));
    return out;
}

} // namespace platform::fs
