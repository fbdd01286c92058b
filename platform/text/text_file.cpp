#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/temporary_name.h"
#include "platform/fs/unique_fd.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxLinkDepth = 40; // as the kernel's own limit on links in a path

Error systemError(const char* action, const QString& path, int code) {
    return errorFromText(code, QStringLiteral("Cannot %1 \"%2\": %3.")
                           .arg(QLatin1String(action), path, QString::fromLocal8Bit(std::strerror(code))));
}

// A node that is not a regular file is neither read nor written over.
Error notRegular(const char* action, const QString& path, mode_t mode) {
    const char* kind = S_ISFIFO(mode)                    ? "a named pipe"
                       : S_ISSOCK(mode)                  ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                         : "not a regular file";
    return errorFromText(EINVAL, QStringLiteral("Cannot %1 \"%2\": it is %3, not a regular file.")
                                     .arg(QLatin1String(action), path, QLatin1String(kind)));
}

// The most a file read in one piece may take: the machine's memory, or less where the process is
// limited.
std::uint64_t memoryLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                                     : UINT64_MAX;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit bound {};
        if (::getrlimit(resource, &bound) == 0 && bound.rlim_cur != RLIM_INFINITY)
            limit = std::min<std::uint64_t>(limit, bound.rlim_cur);
    }
    return limit;
}

Error tooLarge(const QString& path, std::uint64_t size) {
    constexpr double kMiB = 1024.0 * 1024.0;
    return errorFromText(ENOMEM, QStringLiteral("Cannot open \"%1\": the file (%2 MiB) is larger than the memory "
                                                "this program may use.")
                                     .arg(path, QString::number(static_cast<double>(size) / kMiB, 'f', 0)));
}

// Follows symbolic links until a path that is no link (or does not exist yet), so that saving through a
// link replaces the file it names and leaves the link in place.
Result<std::string> followLinks(std::string path, const QString& shownPath) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return path;
            return systemError("save", shownPath, errno);
        }
        if (!S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return systemError("save", shownPath, errno);
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : fs::parentPath(path) + '/' + target;
    }
    return systemError("save", shownPath, ELOOP);
}

Result<void> writeAll(int fd, QByteArrayView bytes, const QString& shownPath) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError("save", shownPath, errno);
        }
        data += written;
        left -= written;
    }
    return {};
}

// A new file beside `target`, created with the permission bits a new file gets (0666 less the umask).
Result<std::pair<int, std::string>> createSibling(const std::string& target, const QString& shownPath,
                                                  mode_t mode = 0666) {
    const std::string folder = fs::parentPath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + '/' + fs::temporaryName();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return std::pair{fd, name};
        if (errno != EEXIST)
            return systemError("save", shownPath, errno);
    }
    return systemError("save", shownPath, EEXIST);
}

// Copies everything of `from` (from its start) to `to` (from its start).
Result<void> copyWhole(int from, int to, const QString& shownPath) {
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return systemError("save", shownPath, errno);
    constexpr std::size_t kBuffer = 1024 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), kBuffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return systemError("save", shownPath, errno);
        if (got == 0)
            return {};
        TRY_VOID(writeAll(to, QByteArrayView(buffer.get(), got), shownPath));
    }
}

// Writes the new content into the file itself, keeping its inode (its other names, its owner). The old
// content is first copied in full to a file beside it, flushed, and copied back if the write fails
// part-way; the copy is removed once the new content is on the disk. Returns nothing (with no file
// touched) when we may not write the file itself, so that the caller replaces it instead.
std::optional<Result<void>> writeInPlace(const std::string& target, const struct stat& old, const QString& path,
                                         const std::function<Result<void>(const WriteBytes&)>& produce) {
    fs::UniqueFd file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == EACCES || errno == EPERM)
            return std::nullopt;
        return systemError("save", path, errno);
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return systemError("save", path, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
        return notRegular("save", path, opened.st_mode);

    Result<std::pair<int, std::string>> created = createSibling(target, path, 0600);
    if (!created)
        return created.releaseError();
    fs::UniqueFd backup(created.value().first);
    const std::string backupName = created.value().second;
    if (Result<void> copied = copyWhole(file.get(), backup.get(), path); !copied || ::fdatasync(backup.get()) != 0) {
        ::unlink(backupName.c_str());
        return copied ? systemError("save", path, errno) : copied.releaseError();
    }

    off_t written = 0;
    const WriteBytes write = [&](QByteArrayView bytes) -> Result<void> {
        TRY_VOID(writeAll(file.get(), bytes, path));
        written += bytes.size();
        return {};
    };
    Result<void> result;
    if (::lseek(file.get(), 0, SEEK_SET) < 0)
        result = systemError("save", path, errno);
    if (result)
        result = produce(write);
    if (result && (::ftruncate(file.get(), written) != 0 || ::fdatasync(file.get()) != 0))
        result = systemError("save", path, errno);
    if (!result) {
        // Put the old content back; should that fail too, the copy stays and the message names it.
        const bool restored = copyWhole(backup.get(), file.get(), path).ok() &&
                              ::ftruncate(file.get(), old.st_size) == 0 && ::fdatasync(file.get()) == 0;
        if (!restored)
            return errorFromText(result.error().code(),
                                 errorText(result.error()) +
                                     QStringLiteral(" Its old content is kept in \"%1\".").arg(pathFromBytes(backupName)));
    }
    ::unlink(backupName.c_str());
    return result;
}

} // namespace

Result<FileContent> readRegularFile(const QString& path) {
    const std::string bytesPath = pathToBytes(path);
    // Non-blocking, so that opening a named pipe with no writer returns at once to be refused.
    fs::UniqueFd file(::open(bytesPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return systemError("open", path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return systemError("read", path, errno);
    if (S_ISDIR(info.st_mode))
        return systemError("read", path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return notRegular("open", path, info.st_mode);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > memoryLimit())
        return tooLarge(path, size);
    FileContent content;
    content.bytes.reset(new (std::nothrow) char[std::max<std::uint64_t>(size, 1)]);
    if (!content.bytes)
        return tooLarge(path, size);
    std::size_t used = 0;
    std::size_t capacity = static_cast<std::size_t>(size);
    for (;;) {
        if (used == capacity) {
            // The file grew since it was measured: make room for what came on.
            char probe[4096];
            const ssize_t more = ::read(file.get(), probe, sizeof probe);
            if (more < 0 && errno == EINTR)
                continue;
            if (more < 0)
                return systemError("read", path, errno);
            if (more == 0)
                break;
            const std::size_t grown = capacity * 2 + static_cast<std::size_t>(more);
            if (grown > memoryLimit())
                return tooLarge(path, grown);
            std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]);
            if (!larger)
                return tooLarge(path, grown);
            std::memcpy(larger.get(), content.bytes.get(), used);
            std::memcpy(larger.get() + used, probe, static_cast<std::size_t>(more));
            used += static_cast<std::size_t>(more);
            content.bytes = std::move(larger);
            capacity = grown;
            continue;
        }
        const ssize_t got = ::read(file.get(), content.bytes.get() + used, capacity - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemError("read", path, errno);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    content.size = used;
    return content;
}

Result<QByteArray> readFileBytes(const QString& path) {
    const FileContent content = TRY(readRegularFile(path));
    return QByteArray(content.bytes.get(), static_cast<qsizetype>(content.size));
}

Result<DecodedText> readTextFile(const QString& path) {
    return decodeText(TRY(readFileBytes(path)));
}

Result<void> writeTextFile(const QString& path, QStringView text, TextEncoding encoding) {
    return writeFileReplacing(path, encodeText(text, encoding));
}

Result<void> writeFileReplacing(const QString& path, QByteArrayView bytes) {
    return writeFileReplacing(path, [bytes](const WriteBytes& write) { return write(bytes); });
}

Result<void> writeFileReplacing(const QString& path,
                                const std::function<Result<void>(const WriteBytes&)>& produce) {
    if (path.isEmpty())
        return systemError("save", path, ENOENT);
    const std::string target = TRY(followLinks(pathToBytes(path), path));

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return systemError("save", path, EISDIR);
    if (replacing && !S_ISREG(old.st_mode))
        return notRegular("save", path, old.st_mode);
    // A file of several names, or another's that we may write, stays that one file.
    if (replacing && (old.st_nlink > 1 || old.st_uid != ::geteuid())) {
        if (std::optional<Result<void>> inPlace = writeInPlace(target, old, path, produce))
            return std::move(*inPlace);
    }

    auto [fd, sibling] = TRY(createSibling(target, path));
    fs::UniqueFd file(fd);
    auto discard = [&](Error error) {
        ::unlink(sibling.c_str());
        return error;
    };
    if (replacing) {
        // Keep the old file's owner where we may (root, or a group we belong to) and its permission bits.
        if (::fchown(file.get(), old.st_uid, old.st_gid) != 0)
            (void)::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            return discard(systemError("save", path, errno));
    }
    // No flush to disk before the rename: as for the file system object's copies, none is needed per
    // file, and a failure part-way still leaves the old file whole. Each part written is handed to the
    // disk at once, without waiting for it, while the next is made: renaming over an existing file
    // otherwise starts writing out the whole new file, and the caller waits for that.
    off_t written = 0;
    const WriteBytes write = [&](QByteArrayView bytes) -> Result<void> {
        TRY_VOID(writeAll(file.get(), bytes, path));
        (void)::sync_file_range(file.get(), written, bytes.size(), SYNC_FILE_RANGE_WRITE);
        written += bytes.size();
        return {};
    };
    if (Result<void> written = produce(write); !written)
        return discard(written.releaseError());
    if (file.close() != 0)
        return discard(systemError("save", path, errno));
    if (::rename(sibling.c_str(), target.c_str()) != 0)
        return discard(systemError("save", path, errno));
    return {};
}

} // namespace platform
