#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/system.h"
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
    return errorFromText(code,
                         QStringLiteral("Cannot %1 \"%2\": %3.")
                             .arg(QLatin1String(action), path, QString::fromUtf8(fs::reasonText(code))));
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

    // The new file is made beside the target with the permission bits a new file gets (0666 less the
    // umask), and takes the target's name only once it is whole.
    auto folder = fs::system::open(fs::parentPath(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder)
        return systemError("save", path, folder.error().code);
    auto created = fs::ReplacingFile::create(folder.value().get(), fs::lastComponent(target), 0666);
    if (!created)
        return systemError("save", path, created.error().code);
    fs::ReplacingFile& file = created.value();
    if (replacing) {
        // Keep the old file's owner where we may (root, or a group we belong to) and its permission bits.
        if (!fs::system::fchown(file.fd(), old.st_uid, old.st_gid))
            (void)fs::system::fchown(file.fd(), static_cast<uid_t>(-1), old.st_gid);
        if (auto kept = fs::system::fchmod(file.fd(), old.st_mode & 07777); !kept)
            return systemError("save", path, kept.error().code);
    }
    // Each part written is handed to the disk at once, without waiting for it, while the next is made,
    // so that the flush before the rename over an old file waits for little.
    off_t written = 0;
    const WriteBytes write = [&](QByteArrayView bytes) -> Result<void> {
        if (auto put = file.write(bytes.data(), static_cast<std::size_t>(bytes.size())); !put)
            return systemError("save", path, put.error().code);
        (void)fs::system::sync_file_range(file.fd(), written, bytes.size(), SYNC_FILE_RANGE_WRITE);
        written += bytes.size();
        return {};
    };
    TRY_VOID(produce(write)); // an unfinished file is removed as it goes out of scope
    // By the platform's rule of durability: a file that replaces the old one is on disk before the
    // rename, and so is the rename; a new file is left to the system.
    if (auto put =
            file.commit(fs::Replace::Yes, replacing ? fs::Durability::Flushed : fs::Durability::Unflushed);
        !put)
        return systemError("save", path, put.error().code);
    return {};
}

} // namespace platform
