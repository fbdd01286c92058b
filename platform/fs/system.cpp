/*
 * Turns Linux file calls into functions that return either a value or a SystemError holding errno
 * and the name of the call that failed. A typical wrapper hands its call as a lambda to a retry
 * loop, then passes the raw result to a small converter that suits its type: nothing, a byte count
 * or an owned descriptor. No state is kept between calls apart from the thread's errno, so a
 * converter has to read it before anything else can change it. Policy stays with the callers: a
 * short count, an existing name or an unsupported flag is handed back as the kernel reported it.
 */
#include "platform/fs/system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform::fs::system {

namespace {

// Runs `call` again while a signal interrupts it; -1 (or any negative) is its failure.
template <class Call> auto retried(Call call) {
    // The lambda is run afresh on each turn, so whatever it sets up inside itself starts from the
    // same values again. Other failures leave the loop with errno still set for the converter.
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

SystemResult<void> done(int result, const char* name) {
    if (result < 0)
        return SystemError{errno, name};
    return {};
}

// The sign is tested before the cast, since -1 as a size_t would pass for a huge count. Zero is a
// success, which for a read means the end of the file.
SystemResult<std::size_t> moved(ssize_t result, const char* name) {
    if (result < 0)
        return SystemError{errno, name};
    return static_cast<std::size_t>(result);
}

// From here the descriptor belongs to the UniqueFd, so a caller that returns early does not leak
// it.
SystemResult<UniqueFd> opened(int fd, const char* name) {
    if (fd < 0)
        return SystemError{errno, name};
    return UniqueFd(fd);
}

FileStat fromStatx(const struct statx& sx) {
    FileStat out;
    out.mode = sx.stx_mode;
    out.uid = sx.stx_uid;
    out.gid = sx.stx_gid;
    out.size = sx.stx_size;
    out.blocks = sx.stx_blocks;
    out.ino = sx.stx_ino;
    // statx reports device numbers as separate major and minor parts; they are packed into the
    // dev_t form that mknodat takes.
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    out.nlink = sx.stx_nlink;
    out.atime = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
    out.mtime = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
    // A bit counts only if the file system says it supports that attribute, so an unsupported one
    // reads as not set.
    const auto set = sx.stx_attributes & sx.stx_attributes_mask;
    out.mountRoot = (set & STATX_ATTR_MOUNT_ROOT) != 0;
    // Append-only counts as well, because the kernel refuses to rename or remove such a file just
    // as it does an immutable one.
    out.unchangeable = (set & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
    return out;
}

} // namespace

SystemResult<UniqueFd> open(const char* path, int flags, mode_t mode) {
    // Close-on-exec is set in the same call, leaving no moment in which another thread's fork and
    // exec could inherit the descriptor.
    return opened(retried([&] { return ::open(path, flags | O_CLOEXEC, mode); }), "open");
}

SystemResult<UniqueFd> openat(int folder, const char* name, int flags, mode_t mode) {
    return opened(retried([&] { return ::openat(folder, name, flags | O_CLOEXEC, mode); }), "openat");
}

SystemResult<UniqueFd> dup(int fd) {
    // Plain dup() would clear close-on-exec on the copy. The 0 asks for the lowest free number;
    // both descriptors share one file position.
    return opened(::fcntl(fd, F_DUPFD_CLOEXEC, 0), "fcntl");
}

SystemResult<FileStat> fstatat(int folder, const char* name, int flags) {
    struct statx sx;
    if (retried([&] {
            return ::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx);
        }) != 0)
        return SystemError{errno, "statx"};
    return fromStatx(sx);
}

SystemResult<FileStat> fstat(int fd) {
    // With AT_EMPTY_PATH the empty name means the descriptor itself.
    return fstatat(fd, "", AT_EMPTY_PATH);
}

SystemResult<void> faccessat(int folder, const char* name, int mode, int flags) {
    return done(retried([&] { return ::faccessat(folder, name, mode, flags); }), "faccessat");
}

SystemResult<void> renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return done(retried([&] { return ::renameat(fromFolder, from, toFolder, to); }), "renameat");
}

SystemResult<void> renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return done(retried([&] { return ::renameat2(fromFolder, from, toFolder, to, flags); }), "renameat2");
}

SystemResult<void> linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return done(retried([&] { return ::linkat(fromFolder, from, toFolder, to, flags); }), "linkat");
}

SystemResult<void> unlinkat(int folder, const char* name, int flags) {
    return done(retried([&] { return ::unlinkat(folder, name, flags); }), "unlinkat");
}

SystemResult<void> mkdirat(int folder, const char* name, mode_t mode) {
    return done(retried([&] { return ::mkdirat(folder, name, mode); }), "mkdirat");
}

SystemResult<void> symlinkat(const char* target, int folder, const char* name) {
    return done(retried([&] { return ::symlinkat(target, folder, name); }), "symlinkat");
}

SystemResult<void> mknodat(int folder, const char* name, mode_t mode, dev_t device) {
    return done(retried([&] { return ::mknodat(folder, name, mode, device); }), "mknodat");
}

SystemResult<std::string> readlinkat(int folder, const char* name, std::size_t sizeHint) {
    // A hint of 64 gives 65 bytes, so a result of 65 shows that the target is longer than hinted;
    // a hint of 0, or of PATH_MAX and up, gives PATH_MAX bytes.
    std::string target(sizeHint > 0 && sizeHint < PATH_MAX ? sizeHint + 1 : PATH_MAX, '\0');
    const ssize_t length = retried([&] { return ::readlinkat(folder, name, target.data(), target.size()); });
    if (length < 0)
        return SystemError{errno, "readlinkat"};
    // readlinkat writes no terminator and returns the length, so the unused zeros are cut off
    // here.
    target.resize(static_cast<std::size_t>(length));
    return target;
}

SystemResult<std::string> realpath(const char* path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free() once it is
    // copied.
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
        return SystemError{errno, "realpath"};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

SystemResult<void> fchmod(int fd, mode_t mode) {
    return done(retried([&] { return ::fchmod(fd, mode); }), "fchmod");
}

SystemResult<void> fchmodat(int folder, const char* name, mode_t mode, int flags) {
    return done(retried([&] { return ::fchmodat(folder, name, mode, flags); }), "fchmodat");
}

SystemResult<void> fchown(int fd, uid_t uid, gid_t gid) {
    return done(retried([&] { return ::fchown(fd, uid, gid); }), "fchown");
}

SystemResult<void> fchownat(int folder, const char* name, uid_t uid, gid_t gid, int flags) {
    return done(retried([&] { return ::fchownat(folder, name, uid, gid, flags); }), "fchownat");
}

SystemResult<void> futimens(int fd, const timespec times[2]) {
    // The first time is the access time, the second the modification time.
    return done(retried([&] { return ::futimens(fd, times); }), "futimens");
}

SystemResult<void> utimensat(int folder, const char* name, const timespec times[2], int flags) {
    return done(retried([&] { return ::utimensat(folder, name, times, flags); }), "utimensat");
}

SystemResult<std::size_t> read(int fd, void* buffer, std::size_t size) {
    return moved(retried([&] { return ::read(fd, buffer, size); }), "read");
}

SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size, off_t offset) {
    return moved(retried([&] { return ::pread(fd, buffer, size, offset); }), "pread");
}

SystemResult<std::size_t> write(int fd, const void* data, std::size_t size) {
    return moved(retried([&] { return ::write(fd, data, size); }), "write");
}

SystemResult<std::size_t> pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return moved(retried([&] { return ::pwrite(fd, data, size, offset); }), "pwrite");
}

SystemResult<void> writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    // One write may take only part: of 10 bytes with 4 taken, the next turn offers the remaining 6
    // from offset 4. An error ends the loop and leaves the earlier bytes in the file. A size of 0
    // succeeds without a call.
    while (size > 0) {
        const std::size_t written = TRY(write(fd, at, size));
        at += written;
        size -= written;
    }
    return {};
}

SystemResult<std::size_t> copy_file_range(int in, off_t inOffset, int out, off_t outOffset,
                                          std::size_t size) {
    return moved(retried([&] {
                     // The kernel advances these local offsets, not the positions of the two
                     // descriptors, so the caller has to move its own offsets on by the returned
                     // count.
                     loff_t from = inOffset, to = outOffset;
                     return ::copy_file_range(in, &from, out, &to, size, 0);
                 }),
                 "copy_file_range");
}

SystemResult<std::size_t> sendfile(int out, int in, off_t inOffset, std::size_t size) {
    return moved(retried([&] {
                     // Only the input is read at a given offset; the output is written at its
                     // descriptor's current position, which moves on.
                     off_t from = inOffset;
                     return ::sendfile(out, in, &from, size);
                 }),
                 "sendfile");
}

SystemResult<off_t> lseek(int fd, off_t offset, int whence) {
    const off_t at = ::lseek(fd, offset, whence);
    if (at < 0)
        return SystemError{errno, "lseek"};
    return at;
}

SystemResult<void> ftruncate(int fd, off_t length) {
    return done(retried([&] { return ::ftruncate(fd, length); }), "ftruncate");
}

SystemResult<void> fsync(int fd) {
    return done(retried([&] { return ::fsync(fd); }), "fsync");
}

SystemResult<void> fdatasync(int fd) {
    return done(retried([&] { return ::fdatasync(fd); }), "fdatasync");
}

SystemResult<void> syncfs(int fd) {
    return done(retried([&] { return ::syncfs(fd); }), "syncfs");
}

SystemResult<void> sync_file_range(int fd, off_t offset, off_t size, unsigned flags) {
    // Starts or awaits writeback of the range's pages only; it flushes neither metadata nor the
    // disk's cache, so it cannot stand in for fsync.
    return done(retried([&] { return ::sync_file_range(fd, offset, size, flags); }), "sync_file_range");
}

SystemResult<void> close(UniqueFd& fd) {
    // Linux has already released the descriptor when close is interrupted, so EINTR counts as
    // success; a second close could hit a number another thread has just been given.
    if (fd.close() != 0 && errno != EINTR)
        return SystemError{errno, "close"};
    return {};
}

} // namespace platform::fs::system
