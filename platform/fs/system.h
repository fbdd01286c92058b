#pragma once
// The system calls of the file system layer, wrapped once: each retries when a signal interrupts it
// and returns its value or a SystemError that keeps the errno and the call's name, so that no caller
// reads errno or passes an int code and a `bool&` around. Descriptors come back owned (UniqueFd).
//
// Turning a SystemError into the user's words (which operation, which path) is fs_error.h's.

#include "platform/core/result.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform::fs {

struct SystemError {
    int code;         // errno
    const char* call; // "openat", "renameat2", ...
};

template <class T> using SystemResult = Result<T, SystemError>;

namespace system {

SystemResult<UniqueFd> open(const char* path, int flags, mode_t mode = 0);
SystemResult<UniqueFd> openat(int folder, const char* name, int flags, mode_t mode = 0);
// A second descriptor of the same open file (close-on-exec).
SystemResult<UniqueFd> dup(int fd);
// statx, with the volume-root and immutable attributes; flags as fstatat's.
SystemResult<FileStat> fstatat(int folder, const char* name, int flags);
SystemResult<FileStat> fstat(int fd);
SystemResult<void> faccessat(int folder, const char* name, int mode, int flags);

SystemResult<void> renameat(int fromFolder, const char* from, int toFolder, const char* to);
SystemResult<void> renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
SystemResult<void> linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
SystemResult<void> unlinkat(int folder, const char* name, int flags);
SystemResult<void> mkdirat(int folder, const char* name, mode_t mode);
SystemResult<void> symlinkat(const char* target, int folder, const char* name);
SystemResult<void> mknodat(int folder, const char* name, mode_t mode, dev_t device);
SystemResult<std::string> readlinkat(int folder, const char* name, std::size_t sizeHint);
// The path with every link followed.
SystemResult<std::string> realpath(const char* path);

SystemResult<void> fchmod(int fd, mode_t mode);
SystemResult<void> fchmodat(int folder, const char* name, mode_t mode, int flags);
SystemResult<void> fchown(int fd, uid_t uid, gid_t gid);
SystemResult<void> fchownat(int folder, const char* name, uid_t uid, gid_t gid, int flags);
SystemResult<void> futimens(int fd, const timespec times[2]);
SystemResult<void> utimensat(int folder, const char* name, const timespec times[2], int flags);

// Each returns the number of bytes moved (0 at the end of the file).
SystemResult<std::size_t> read(int fd, void* buffer, std::size_t size);
SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size, off_t offset);
SystemResult<std::size_t> write(int fd, const void* data, std::size_t size);
SystemResult<std::size_t> pwrite(int fd, const void* data, std::size_t size, off_t offset);
// Writes all of `data`, however many calls it takes.
SystemResult<void> writeAll(int fd, const void* data, std::size_t size);
SystemResult<std::size_t> copy_file_range(int in, off_t inOffset, int out, off_t outOffset, std::size_t size);
SystemResult<std::size_t> sendfile(int out, int in, off_t inOffset, std::size_t size);
SystemResult<off_t> lseek(int fd, off_t offset, int whence);
SystemResult<void> ftruncate(int fd, off_t length);

SystemResult<void> fsync(int fd);
SystemResult<void> fdatasync(int fd);
// Flushes the whole volume that `fd` lies on.
SystemResult<void> syncfs(int fd);
// Starts writing out the range without waiting for it.
SystemResult<void> sync_file_range(int fd, off_t offset, off_t size, unsigned flags);

// Closes `fd` and reports close's own error (a deferred write error may show only here). Never retried:
// the descriptor is gone even when close is interrupted.
SystemResult<void> close(UniqueFd& fd);

} // namespace system

} // namespace platform::fs
