#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/temporary_name.h"
#include "platform/fs/unique_fd.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxLinkDepth = 40; // as the kernel's own limit on links in a path

Error systemError(const char* action, const QString& path, int code) {
    return errorFromText(code, QStringLiteral("Cannot %1 \"%2\": %3.")
                           .arg(QLatin1String(action), path, QString::fromLocal8Bit(std::strerror(code))));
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
Result<std::pair<int, std::string>> createSibling(const std::string& target, const QString& shownPath) {
    const std::string folder = fs::parentPath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + '/' + fs::temporaryName();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::pair{fd, name};
        if (errno != EEXIST)
            return systemError("save", shownPath, errno);
    }
    return systemError("save", shownPath, EEXIST);
}

} // namespace

Result<QByteArray> readFileBytes(const QString& path) {
    const std::string bytesPath = pathToBytes(path);
    fs::UniqueFd file(::open(bytesPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return systemError("open", path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return systemError("read", path, errno);
    if (S_ISDIR(info.st_mode))
        return systemError("read", path, EISDIR);

    QByteArray content;
    qsizetype capacity = std::max<qsizetype>(static_cast<qsizetype>(info.st_size), 4096);
    content.resize(capacity);
    qsizetype used = 0;
    for (;;) {
        if (used == capacity) {
            capacity *= 2;
            content.resize(capacity);
        }
        const ssize_t got =
            ::read(file.get(), content.data() + used, static_cast<std::size_t>(capacity - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemError("read", path, errno);
        }
        if (got == 0)
            break;
        used += got;
    }
    content.resize(used);
    return content;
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
