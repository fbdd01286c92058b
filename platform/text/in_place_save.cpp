#include "platform/text/in_place_save.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/system.h"
#include "platform/text/file_error.h"
#include "platform/text/kept_backup.h"
#include "platform/text/range_copy.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/statvfs.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// Copies everything of `from` to `to`, both from their start; returns the bytes copied.
Result<off_t> copyWhole(int from, int to, const QString& shownPath) {
    constexpr std::size_t kBuffer = 1024 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (off_t offset = 0;;) {
        auto got = fs::system::pread(from, buffer.get(), kBuffer, offset);
        if (!got)
            return fileError("save", shownPath, got.error().code);
        if (got.value() == 0)
            return offset;
        if (auto put = fs::system::pwrite(to, buffer.get(), got.value(), offset); !put || put.value() != got.value())
            return fileError("save", shownPath, put ? EIO : put.error().code);
        offset += static_cast<off_t>(got.value());
    }
}

// The backup, from its copy to its end: removed once it is no longer needed, unless something else
// has taken its name meanwhile.
class Backup {
public:
    Backup(int folder, std::string name, fs::UniqueFd content)
        : m_folder(folder), m_name(std::move(name)), m_content(std::move(content)) {}
    int content() const { return m_content.get(); }
    const std::string& name() const { return m_name; }

    void remove() {
        const auto kept = fs::system::fstat(m_content.get());
        const auto named = fs::system::fstatat(m_folder, m_name.c_str(), AT_SYMLINK_NOFOLLOW);
        if (kept && named && kept.value().sameFileAs(named.value()))
            (void)fs::system::unlinkat(m_folder, m_name.c_str(), 0);
    }

private:
    int m_folder;
    std::string m_name;
    fs::UniqueFd m_content;
};

struct Copied {
    Backup backup;
    off_t size;
};

// Copies the old content of `file` beside it and gives the copy its visible name, all on the disk
// before anything else happens.
Result<Copied> backUp(int folder, int file, const std::string& name, const QString& path) {
    auto made = fs::ReplacingFile::create(folder, backupName(name, 0), 0600);
    if (!made)
        return fileError("save", path, made.error().code);
    fs::ReplacingFile& copy = made.value();
    // The copy is written through a descriptor for writing only; the restore reads it through this one.
    auto rereading = fs::system::openat(folder, copy.temporaryName().c_str(), O_RDONLY | O_NOFOLLOW);
    if (!rereading)
        return fileError("save", path, rereading.error().code);
    const off_t size = TRY(copyWhole(file, copy.fd(), path));
    if (auto marked = markAsBackupOf(copy.fd(), name); !marked)
        return fileError("save", path, marked.error().code);
    // fsync, not fdatasync: the mark is part of what must be on the disk.
    if (auto flushed = fs::system::fsync(copy.fd()); !flushed)
        return fileError("save", path, flushed.error().code);
    if (auto closed = copy.finish(fs::Durability::Unflushed); !closed)
        return fileError("save", path, closed.error().code);
    auto named = nameBackup(folder, copy.temporaryName(), name);
    if (!named)
        return fileError("save", path, named.error().code);
    copy.forget(); // it has its own name now, no longer the temporary one
    return Copied{Backup(folder, std::move(named).value(), std::move(rereading).value()), size};
}

// The backup needs room for all the old content; a volume without it is named before anything is
// written, rather than when the copy fills it.
Result<void> roomForBackup(int folder, const struct stat& file, const QString& path) {
    struct statvfs volume {};
    if (::fstatvfs(folder, &volume) != 0)
        return {}; // nothing known: the copy itself will tell
    const std::uint64_t free = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    const auto needed = static_cast<std::uint64_t>(file.st_size);
    if (needed <= free)
        return {};
    constexpr double kMiB = 1024.0 * 1024.0;
    return errorFromText(ENOSPC, Texts::tr("Cannot save \"%1\": the file is saved into itself, which needs a "
                                           "copy of its old content first, and its volume has no room for it "
                                           "(%2 MiB needed, %3 MiB free). Nothing was written.")
                                     .arg(path, QString::number(static_cast<double>(needed) / kMiB, 'f', 0),
                                          QString::number(static_cast<double>(free) / kMiB, 'f', 0)));
}

QString shownBeside(const std::string& target, const std::string& name) {
    const std::string folder = fs::parentPath(target);
    return pathFromBytes(folder.back() == '/' ? folder + name : folder + '/' + name);
}

} // namespace

std::optional<Result<void>> writeInPlace(const std::string& target, const struct stat& old, const QString& path,
                                         const std::function<Result<void>(const ContentWriter&)>& produce) {
    auto opened = fs::system::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!opened) {
        if (opened.error().code == EACCES || opened.error().code == EPERM)
            return std::nullopt;
        return fileError("save", path, opened.error().code);
    }
    const int file = opened.value().get();
    struct stat now {};
    if (::fstat(file, &now) != 0)
        return fileError("save", path, errno);
    if (!S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
        return notRegularFile("save", path, now.st_mode);

    auto folder = fs::system::open(fs::parentPath(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder)
        return fileError("save", path, folder.error().code);
    TRY_VOID(roomForBackup(folder.value().get(), now, path));
    Copied copied = TRY(backUp(folder.value().get(), file, fs::lastComponent(target), path));
    Backup& backup = copied.backup;

    off_t written = 0;
    ContentWriter writer;
    WriteBytes& write = writer.write;
    write = [&](QByteArrayView bytes) -> Result<void> {
        const auto size = static_cast<std::size_t>(bytes.size());
        if (auto put = fs::system::pwrite(file, bytes.data(), size, written); !put || put.value() != size) {
            // A short write leaves its reason to the next one.
            if (put) {
                written += static_cast<off_t>(put.value());
                return write(bytes.sliced(static_cast<qsizetype>(put.value())));
            }
            return fileError("save", path, put.error().code);
        }
        written += static_cast<off_t>(size);
        return {};
    };
    // The file's old bytes are overwritten as the save goes: a stretch of them is taken from the backup,
    // which holds them at the same offsets.
    writer.copy = [&](int source, std::uint64_t offset, std::uint64_t size) -> Result<void> {
        struct stat from {};
        if (::fstat(source, &from) == 0 && from.st_dev == now.st_dev && from.st_ino == now.st_ino)
            source = backup.content();
        TRY_VOID(copyFileRange(source, offset, file, static_cast<std::uint64_t>(written), size, path));
        written += static_cast<off_t>(size);
        return {};
    };
    Result<void> result = produce(writer);
    if (result) {
        if (auto cut = fs::system::ftruncate(file, written); !cut)
            result = fileError("save", path, cut.error().code);
        else if (auto flushed = fs::system::fdatasync(file); !flushed)
            result = fileError("save", path, flushed.error().code);
    }
    if (result) {
        backup.remove();
        return result;
    }
    // Put the old content back; should that fail too, the backup stays and the message names it.
    const auto restored = copyWhole(backup.content(), file, path);
    if (restored.ok() && fs::system::ftruncate(file, copied.size).ok() && fs::system::fdatasync(file).ok()) {
        backup.remove();
        return result;
    }
    return errorFromText(result.error().code(),
                         errorText(result.error()) + Texts::tr(" Its old content is kept in \"%1\".")
                                                         .arg(shownBeside(target, backup.name())));
}

} // namespace platform
