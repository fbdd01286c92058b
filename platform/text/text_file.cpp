#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/system.h"
#include "platform/fs/unique_fd.h"
#include "platform/text/file_error.h"
#include "platform/text/in_place_save.h"
#include "platform/text/range_copy.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <atomic>
#include <new>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

constexpr int kMaxLinkDepth = 40; // as the kernel's own limit on links in a path

// Follows symbolic links until a path that is no link (or does not exist yet), so that saving through a
// link replaces the file it names and leaves the link in place.
Result<std::string> followLinks(std::string path, const QString& shownPath) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return path;
            return fileError("save", shownPath, errno);
        }
        if (!S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return fileError("save", shownPath, errno);
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : fs::parentPath(path) + '/' + target;
    }
    return fileError("save", shownPath, ELOOP);
}

// The most a file read in one piece may take: the machine's memory, or less where the process is
// limited.
std::uint64_t memoryLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t limit = pages > 0 && pageSize > 0
                              ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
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
    return errorFromText(ENOMEM,
                         Texts::tr("Cannot open \"%1\": the file (%2 MiB) is larger than the memory this "
                                        "program may use.")
                             .arg(path, QString::number(static_cast<double>(size) / kMiB, 'f', 0)));
}

// Reads [0, size) of the file into `buffer`, a range to each of several threads, since copying a file
// out of the cache into fresh memory is bound by the page faults of one thread, not by the memory's
// speed. False when the file ended sooner (it shrank meanwhile). `progress` hears of the bytes read
// from one thread at a time.
Result<bool> readInRanges(int file, char* buffer, std::size_t size, fs::Progress* progress, const QString& path) {
    constexpr std::size_t kPart = 8 << 20;
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t per = (size / threads + kPart - 1) / kPart * kPart;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> shrank{false};
    std::mutex reporting;
    std::optional<Error> failure; // the first one, under `reporting`
    const auto readRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to && !stop.load(std::memory_order_relaxed);) {
            auto got = fs::system::pread(file, buffer + at, std::min(kPart, to - at), static_cast<off_t>(at));
            const std::lock_guard lock(reporting);
            if (!got || got.value() == 0) {
                if (!got && !failure)
                    failure = fileError("read", path, got.error().code);
                shrank = got.ok();
                stop = true;
                return;
            }
            at += got.value();
            const std::size_t total = done += got.value();
            if (progress) {
                progress->advanced(total, 0);
                if (progress->cancelRequested()) {
                    if (!failure)
                        failure = Error::cancelled();
                    stop = true;
                }
            }
        }
    };
    std::vector<std::thread> running;
    for (std::size_t from = per; from < size; from += per)
        running.emplace_back(readRange, from, std::min(size, from + per));
    readRange(0, std::min(size, per));
    for (std::thread& thread : running)
        thread.join();
    if (failure)
        return std::move(*failure);
    return !shrank.load();
}

} // namespace

Result<OpenedFile> openRegularFile(const QString& path) {
    const std::string bytesPath = pathToBytes(path);
    // Non-blocking, so that a named pipe with no writer opens at once, to be refused.
    auto opened = fs::system::open(bytesPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!opened) {
        // A socket cannot be opened at all: say what it is rather than "no such device".
        struct stat info {};
        if (::stat(bytesPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return notRegularFile("open", path, info.st_mode);
        return fileError("open", path, opened.error().code);
    }
    OpenedFile file;
    const int descriptor = opened.value().get();
    if (::fstat(descriptor, &file.info) != 0)
        return fileError("read", path, errno);
    if (S_ISDIR(file.info.st_mode))
        return fileError("read", path, EISDIR);
    if (!S_ISREG(file.info.st_mode))
        return notRegularFile("open", path, file.info.st_mode);
    file.descriptor = opened.value().release();
    return file;
}

Result<FileContent> readRegularFile(const QString& path, fs::Progress* progress) {
    const OpenedFile opened = TRY(openRegularFile(path));
    const fs::UniqueFd owned(opened.descriptor);
    const int file = opened.descriptor;
    const struct stat& info = opened.info;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > memoryLimit())
        return tooLarge(path, size);
    FileContent content;
    std::size_t capacity = static_cast<std::size_t>(size) + 1; // one more byte tells a file that grew
    content.bytes.reset(new (std::nothrow) char[capacity]);
    if (!content.bytes)
        return tooLarge(path, size);
    // A large file is read in ranges side by side; what it holds beyond its size when the read began
    // (or all of it, if it shrank meanwhile) is read on after, one part after the other.
    constexpr std::uint64_t kInRanges = 32 << 20;
    if (size >= kInRanges && TRY(readInRanges(file, content.bytes.get(), size, progress, path)))
        content.size = size;
    for (;;) {
        if (content.size == capacity) {
            const std::size_t grown = capacity * 2;
            std::unique_ptr<char[]> larger(grown <= memoryLimit() ? new (std::nothrow) char[grown] : nullptr);
            if (!larger)
                return tooLarge(path, grown);
            std::memcpy(larger.get(), content.bytes.get(), content.size);
            content.bytes = std::move(larger);
            capacity = grown;
        }
        // Read a part at a time when someone watches, so that the progress moves and a cancel is heard.
        constexpr std::size_t kWatchedPart = 8 << 20;
        const std::size_t wanted = progress ? std::min(kWatchedPart, capacity - content.size) : capacity - content.size;
        auto got = fs::system::pread(file, content.bytes.get() + content.size, wanted, static_cast<off_t>(content.size));
        if (!got)
            return fileError("read", path, got.error().code);
        if (got.value() == 0)
            break;
        content.size += got.value();
        if (progress) {
            progress->advanced(content.size, 0);
            if (progress->cancelRequested())
                return Error::cancelled();
        }
    }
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
    return writeFileStreaming(path, [&produce](const ContentWriter& writer) { return produce(writer.write); });
}

Result<void> writeFileStreaming(const QString& path,
                                const std::function<Result<void>(const ContentWriter&)>& produce) {
    if (path.isEmpty())
        return fileError("save", path, ENOENT);
    const std::string target = TRY(followLinks(pathToBytes(path), path));

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return fileError("save", path, EISDIR);
    if (replacing && !S_ISREG(old.st_mode))
        return notRegularFile("save", path, old.st_mode);
    // As a copy refuses to replace a read-only file, so does a save: the user made it so.
    if (replacing && (old.st_mode & S_IWUSR) == 0)
        return errorFromText(EACCES, Texts::tr("Cannot save \"%1\": the file is read-only.").arg(path));
    // A file of several names, or another's that we may write, stays that one file.
    if (replacing && (old.st_nlink > 1 || old.st_uid != ::geteuid())) {
        if (std::optional<Result<void>> inPlace = writeInPlace(target, old, path, produce))
            return std::move(*inPlace);
    }

    // The new file is made beside the target with the permission bits a new file gets (0666 less the
    // umask), and takes the target's name only once it is whole.
    auto folder = fs::system::open(fs::parentPath(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder)
        return fileError("save", path, folder.error().code);
    auto created = fs::ReplacingFile::create(folder.value().get(), fs::lastComponent(target), 0666);
    if (!created)
        return fileError("save", path, created.error().code);
    fs::ReplacingFile& file = created.value();
    if (replacing) {
        // Keep the old file's owner where we may (root, or a group we belong to) and its permission bits.
        if (!fs::system::fchown(file.fd(), old.st_uid, old.st_gid))
            (void)fs::system::fchown(file.fd(), static_cast<uid_t>(-1), old.st_gid);
        if (auto kept = fs::system::fchmod(file.fd(), old.st_mode & 07777); !kept)
            return fileError("save", path, kept.error().code);
    }
    // Each part written is handed to the disk at once, without waiting for it, while the next is made,
    // so that the flush before the rename over an old file waits for little. A large part goes in
    // pieces, so that the disk starts on the first while the rest is still being written.
    constexpr qsizetype kPiece = 8 << 20;
    off_t written = 0;
    ContentWriter writer;
    writer.write = [&](QByteArrayView bytes) -> Result<void> {
        for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
            const QByteArrayView piece = bytes.sliced(at, std::min(kPiece, bytes.size() - at));
            if (auto put = file.write(piece.data(), static_cast<std::size_t>(piece.size())); !put)
                return fileError("save", path, put.error().code);
            (void)fs::system::sync_file_range(file.fd(), written, piece.size(), SYNC_FILE_RANGE_WRITE);
            written += piece.size();
        }
        return {};
    };
    // Kernel copies go by offset; the file's own position then moves past them for the writes after.
    writer.copy = [&](int source, std::uint64_t offset, std::uint64_t size) -> Result<void> {
        if (auto copied = copyFileRange(source, offset, file.fd(), static_cast<std::uint64_t>(written), size, path);
            !copied) {
            file.fail(fs::SystemError{copied.error().code() != 0 ? copied.error().code() : EIO, "copy"});
            return copied;
        }
        (void)fs::system::sync_file_range(file.fd(), written, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
        written += static_cast<off_t>(size);
        if (auto moved = fs::system::lseek(file.fd(), written, SEEK_SET); !moved)
            return fileError("save", path, moved.error().code);
        return {};
    };
    TRY_VOID(produce(writer)); // an unfinished file is removed as it goes out of scope
    // By the platform's rule of durability: a file that replaces the old one is on disk before the
    // rename, and so is the rename; a new file is left to the system.
    if (auto put =
            file.commit(fs::Replace::Yes, replacing ? fs::Durability::Flushed : fs::Durability::Unflushed);
        !put)
        return fileError("save", path, put.error().code);
    return {};
}

} // namespace platform
