#include "platform/fs/single_entry_copy.h"

#include "platform/fs/fs_error.h"
#include "platform/fs/rename_no_replace.h"
#include "platform/fs/temporary_name.h"
#include "platform/fs/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform::fs {

namespace {

// Creates a temporary entry in `folder` through `create(folder, name)` (0 or errno); returns its name.
template <class Create> Result<std::string> createTemporary(int folder, Create create) {
    for (int attempt = 0;; ++attempt) {
        std::string name = temporaryName();
        const int error = create(folder, name.c_str());
        if (error == 0)
            return name;
        if (error != EEXIST || attempt == 100)
            return systemFailure(error);
    }
}

} // namespace

int readLink(int folder, const char* name, const FileStat& stat, std::string& target) {
    target.assign(stat.size > 0 && stat.size < PATH_MAX ? stat.size + 1 : PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
    if (length < 0)
        return errno;
    target.resize(static_cast<std::size_t>(length));
    return 0;
}

int makeLike(int folder, const char* name, const FileStat& stat, const std::string& linkTarget) {
    if (stat.isLink())
        return ::symlinkat(linkTarget.c_str(), folder, name) == 0 ? 0 : errno;
    // Pipes, sockets and devices are made anew, as a copy of a tree does; they hold no file contents.
    const mode_t mode = (stat.mode & S_IFMT) | (stat.mode & kKeptModeBits);
    if (::mknodat(folder, name, mode, stat.rdev) != 0)
        return errno;
    // mknodat applied the umask; the copy keeps the source's bits.
    return ::fchmodat(folder, name, stat.mode & kKeptModeBits, 0) == 0 ? 0 : errno;
}

Result<std::string> writeCopyBeside(int in, const FileStat& stat, int folder, Ownership ownership,
                                    CopyMethod& method, ProgressMeter& meter) {
    UniqueFd out;
    const std::string temporary = TRY(createTemporary(folder, [&](int at, const char* name) {
        const int fd = ::openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        out.reset(fd);
        return 0;
    }));
    auto fail = [&](Result<std::string> failure) {
        out.reset();
        ::unlinkat(folder, temporary.c_str(), 0);
        return failure;
    };
    CopyOutcome outcome;
    if (const int error = copyFileData(in, stat, out.get(), method, meter, outcome))
        return fail(systemFailure(error));
    if (outcome == CopyOutcome::Cancelled)
        return fail(Error::cancelled());
    if (const int error = keepAttributes(out.get(), stat, ownership, SetMode::Yes))
        return fail(systemFailure(error));
    if (::close(out.release()) != 0 && errno != EINTR)
        return fail(systemFailure(errno));
    return temporary;
}

Result<std::string> makeCopyBeside(int sourceFolder, const std::string& name, const FileStat& stat,
                                   int folder, Ownership ownership) {
    std::string linkTarget;
    if (stat.isLink()) {
        if (const int error = readLink(sourceFolder, name.c_str(), stat, linkTarget))
            return systemFailure(error);
    }
    const std::string temporary = TRY(createTemporary(
        folder, [&](int at, const char* entry) { return makeLike(at, entry, stat, linkTarget); }));
    keepEntryAttributes(folder, temporary.c_str(), stat, ownership);
    return temporary;
}

Result<void> putInPlace(int folder, const std::string& temporary, const std::string& name, Replace replace) {
    const int error = replace == Replace::Yes
                          ? (::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno)
                          : renameNoReplace(folder, temporary.c_str(), folder, name.c_str());
    if (error == 0)
        return {};
    ::unlinkat(folder, temporary.c_str(), 0);
    if (error == EEXIST)
        return Error(EEXIST, "File already exists");
    return systemFailure(error);
}

} // namespace platform::fs
