#include "platform/fs/file_system_object.h"

#include "platform/bridge/error_text.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/rename_no_replace.h"
#include "platform/fs/single_entry_copy.h"
#include "platform/fs/tree_copy.h"
#include "platform/fs/tree_removal.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/volume_checks.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {

namespace {

// A path taken apart: its folder (open) and its last component.
struct Placed {
    UniqueFd folder;
    FileStat folderStat;
    std::string name;
};

Result<Placed> place(const std::string& path) {
    Placed placed;
    placed.name = lastComponent(path);
    if (path.empty())
        return systemFailure(ENOENT);
    if (isDotName(placed.name))
        return refusal(EINVAL,
                       QStringLiteral("a path ending in \".\" or \"..\" names no entry of its folder"));
    const std::string folder = parentPath(path);
    placed.folder.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!placed.folder.valid())
        return systemFailure(errno, "opening", pathFromBytes(folder));
    if (const int error = statFd(placed.folder.get(), placed.folderStat))
        return systemFailure(error, "opening", pathFromBytes(folder));
    return placed;
}

// The path a file or folder goes to: into the destination under the source's name when the destination
// ends in the separator, the destination itself otherwise.
std::string targetPath(const std::string& source, const std::string& destination) {
    return endsWithSeparator(destination) ? destination + lastComponent(source) : destination;
}

Error alreadyExists() {
    return Error(EEXIST, "File already exists");
}

// A file path that ends in the separator (no file was highlighted) names a folder, never a file.
Error notAFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return systemFailure(errno);
    return systemFailure(S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR);
}

Error intoItself(const char* doing) {
    return refusal(EINVAL, QStringLiteral("cannot %1 a folder into itself or into one of its own folders")
                               .arg(QLatin1String(doing)));
}

Result<void> refuseIfWithin(int folder, const FileStat& source, const char* doing) {
    bool within = false;
    if (const int error = isWithinFolder(folder, source, within))
        return systemFailure(error);
    if (within)
        return intoItself(doing);
    return {};
}

// The entry a call acts on, with its statx (its own, a link not followed).
struct Entry {
    Placed placed;
    FileStat stat;
};

// The file (anything but a folder) that DeleteFile and MoveFile act on.
Result<Entry> placeFile(const std::string& path) {
    if (endsWithSeparator(path))
        return notAFile(path);
    Entry entry{TRY(place(path)), {}};
    if (const int error =
            statAt(entry.placed.folder.get(), entry.placed.name.c_str(), AT_SYMLINK_NOFOLLOW, entry.stat))
        return systemFailure(error);
    if (entry.stat.isDir())
        return systemFailure(EISDIR);
    if (entry.stat.mountRoot)
        return refusal(EBUSY, QStringLiteral("a volume is mounted there"));
    return entry;
}

Result<void> refuseVolumeRoot(const Placed& placed, const FileStat& stat, const QString& shown) {
    if (placed.name.empty() || isVolumeRoot(stat, placed.folderStat))
        return refusal(EBUSY, quoted(shown) + QStringLiteral(" is the root of a volume"));
    return {};
}

// The folder that DeleteFolder and MoveFolder act on: a folder that is no volume's root, or a link
// that leads to a folder (then the link itself is what they act on).
Result<Entry> placeFolder(const std::string& path) {
    Entry entry{TRY(place(path)), {}};
    const QString shown = pathFromBytes(path);
    if (entry.placed.name.empty()) // "/" itself
        return refuseVolumeRoot(entry.placed, entry.placed.folderStat, shown).releaseError();
    if (const int error =
            statAt(entry.placed.folder.get(), entry.placed.name.c_str(), AT_SYMLINK_NOFOLLOW, entry.stat))
        return systemFailure(error);
    if (entry.stat.isLink()) {
        struct stat followed;
        if (::stat(path.c_str(), &followed) != 0 || !S_ISDIR(followed.st_mode))
            return systemFailure(ENOTDIR);
        return entry;
    }
    if (!entry.stat.isDir())
        return systemFailure(ENOTDIR);
    TRY_VOID(refuseVolumeRoot(entry.placed, entry.stat, shown));
    return entry;
}

Result<void> copyFile(const std::string& source, const std::string& destination, Overwrite overwrite,
                      ProgressMeter& meter) {
    if (source.empty() || endsWithSeparator(source))
        return source.empty() ? systemFailure(ENOENT) : notAFile(source);
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
        return systemFailure(errno);
    FileStat stat;
    if (const int error = statFd(in.get(), stat))
        return systemFailure(error);
    if (stat.isDir())
        return systemFailure(EISDIR);
    if (!stat.isRegular())
        return refusal(EINVAL, quoted(pathFromBytes(source)) + QStringLiteral(" is not a regular file"));
    ::fcntl(in.get(), F_SETFL, 0);

    std::string target = targetPath(source, destination);
    const QString shownTarget = pathFromBytes(target);
    Placed placed = TRY(place(target));
    FileStat existing;
    const int absent = statAt(placed.folder.get(), placed.name.c_str(), AT_SYMLINK_NOFOLLOW, existing);
    if (absent && absent != ENOENT)
        return systemFailure(absent, "reading", shownTarget);
    if (!absent && existing.isLink()) {
        // Copying onto a link replaces what the link points to, and the link stays.
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved)
            return refusal(errno, quoted(shownTarget) + QStringLiteral(" is a link that leads nowhere"));
        target = resolved;
        ::free(resolved);
        placed = TRY(place(target));
        if (const int error = statAt(placed.folder.get(), placed.name.c_str(), AT_SYMLINK_NOFOLLOW, existing))
            return systemFailure(error, "reading", pathFromBytes(target));
    }
    if (!absent) {
        if (existing.isDir())
            return refusal(EISDIR, quoted(shownTarget) + QStringLiteral(" is a folder"));
        if (existing.sameFileAs(stat))
            return refusal(EINVAL, QStringLiteral("the source and the destination are the same file"));
        if (overwrite == Overwrite::No)
            return alreadyExists();
        if (!existing.ownerWritable())
            return refusal(EACCES, quoted(shownTarget) + QStringLiteral(" is read-only"));
        if (!existing.isRegular())
            return refusal(EINVAL, quoted(shownTarget) + QStringLiteral(" is not a regular file"));
    }

    CopyMethod method = CopyMethod::KernelCopy;
    const std::string temporary =
        TRY(writeCopyBeside(in.get(), stat, placed.folder.get(), Ownership::ours(), method, meter));
    TRY_VOID(putInPlace(placed.folder.get(), temporary, placed.name, absent ? Replace::No : Replace::Yes));
    meter.addItem();
    return {};
}

Result<void> copyFolder(const std::string& source, const std::string& destination, Overwrite overwrite,
                        ProgressMeter& meter) {
    if (source.empty())
        return systemFailure(ENOENT);
    if (isDotName(lastComponent(source)))
        return refusal(EINVAL,
                       QStringLiteral("a path ending in \".\" or \"..\" names no entry of its folder"));
    UniqueFd folder(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return systemFailure(errno);
    FileStat stat;
    if (const int error = statFd(folder.get(), stat))
        return systemFailure(error);

    const std::string target = targetPath(source, destination);
    const QString shownSource = pathFromBytes(source);
    const QString shownTarget = pathFromBytes(target);
    TreeCopier copier(meter, CopyPurpose::Copy, overwrite, shownSource, shownTarget);
    Result<void> copied;

    // An existing folder (or "/") receives the source's contents; otherwise the copy is a new folder.
    UniqueFd existing(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (existing.valid()) {
        FileStat targetStat;
        if (const int error = statFd(existing.get(), targetStat))
            return systemFailure(error, "reading", shownTarget);
        TRY_VOID(refuseIfWithin(existing.get(), stat, "copy"));
        copied = copier.copyIntoFolder(folder.get(), stat, existing.get(), targetStat);
    } else {
        if (errno == ENOTDIR)
            return refusal(EEXIST, quoted(shownTarget) + QStringLiteral(" is a file"));
        if (errno != ENOENT)
            return systemFailure(errno, "opening", shownTarget);
        Placed placed = TRY(place(target));
        TRY_VOID(refuseIfWithin(placed.folder.get(), stat, "copy"));
        copied = copier.copyAsNewFolder(folder.get(), stat, placed.folder.get(), placed.name);
    }
    if (copied)
        copied = copier.commit();
    if (!copied)
        copier.rollback();
    return copied;
}

Result<void> deleteFile(const std::string& path, Force force, ProgressMeter& meter) {
    const Entry entry = TRY(placeFile(path));
    if (force == Force::No && !entry.stat.isLink() && !entry.stat.ownerWritable())
        return refusal(EACCES, QStringLiteral("the file is read-only"));
    if (::unlinkat(entry.placed.folder.get(), entry.placed.name.c_str(), 0) != 0)
        return systemFailure(errno);
    meter.addItem();
    return {};
}

Result<void> deleteFolder(const std::string& path, Force force, ProgressMeter& meter) {
    const Entry entry = TRY(placeFolder(path));
    const Placed& placed = entry.placed;
    if (entry.stat.isLink()) {
        // A folder reached through a link: the link goes, what it leads to stays.
        if (::unlinkat(placed.folder.get(), placed.name.c_str(), 0) != 0)
            return systemFailure(errno);
        meter.addItem();
        return {};
    }
    const QString shown = pathFromBytes(path);
    TRY_VOID(
        checkFolderAllowsRemoval(placed.folder.get(), placed.folderStat, pathFromBytes(parentPath(path))));
    TRY_VOID(checkEntryRemovable(placed.folderStat, entry.stat, ::geteuid(), shown));
    const FolderListing listing =
        TRY(listForRemoval(placed.folder.get(), placed.name, entry.stat, force, shown, meter));
    return removeListed(placed.folder.get(), listing, shown, meter);
}

// Moving an entry to another volume: copy beside the target, put it in place, then remove the source.
Result<void> moveEntryAcross(const Placed& from, const FileStat& stat, const Placed& to,
                             ProgressMeter& meter) {
    std::string temporary;
    if (stat.isRegular()) {
        UniqueFd in(::openat(from.folder.get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid())
            return systemFailure(errno);
        CopyMethod method = CopyMethod::KernelCopy;
        temporary =
            TRY(writeCopyBeside(in.get(), stat, to.folder.get(), Ownership::keepSource(), method, meter));
    } else {
        temporary =
            TRY(makeCopyBeside(from.folder.get(), from.name, stat, to.folder.get(), Ownership::keepSource()));
    }
    TRY_VOID(putInPlace(to.folder.get(), temporary, to.name, Replace::No));
    if (::unlinkat(from.folder.get(), from.name.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(to.folder.get(), to.name.c_str(), 0); // the source stays, so the copy goes
        return systemFailure(error);
    }
    meter.addItem();
    return {};
}

// Where a move goes: a name that nothing has yet (a move never replaces anything).
Result<Placed> placeFreeTarget(const std::string& target) {
    Placed to = TRY(place(target));
    FileStat existing;
    if (to.name.empty() || statAt(to.folder.get(), to.name.c_str(), AT_SYMLINK_NOFOLLOW, existing) == 0)
        return alreadyExists();
    return to;
}

enum class Renamed { Yes, OnAnotherVolume };

// A move within a volume is one rename.
Result<Renamed> renameWithinVolume(const Placed& from, const Placed& to, ProgressMeter& meter) {
    const int error = renameNoReplace(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str());
    if (error == EXDEV)
        return Renamed::OnAnotherVolume;
    if (error == EEXIST)
        return alreadyExists();
    if (error)
        return systemFailure(error);
    meter.addItem();
    return Renamed::Yes;
}

Result<void> moveFile(const std::string& source, const std::string& destination, ProgressMeter& meter) {
    const Entry entry = TRY(placeFile(source));
    const Placed& from = entry.placed;
    const FileStat& stat = entry.stat;
    const Placed to = TRY(placeFreeTarget(targetPath(source, destination)));
    if (TRY(renameWithinVolume(from, to, meter)) == Renamed::Yes)
        return {};
    return moveEntryAcross(from, stat, to, meter);
}

Result<void> moveFolder(const std::string& source, const std::string& destination, ProgressMeter& meter) {
    const QString shownSource = pathFromBytes(source);
    const Entry entry = TRY(placeFolder(source));
    const Placed& from = entry.placed;
    const FileStat& stat = entry.stat;
    const std::string target = targetPath(source, destination);
    const QString shownTarget = pathFromBytes(target);
    const Placed to = TRY(placeFreeTarget(target));
    if (stat.isDir())
        TRY_VOID(refuseIfWithin(to.folder.get(), stat, "move"));
    if (TRY(renameWithinVolume(from, to, meter)) == Renamed::Yes)
        return {};
    if (stat.isLink())
        return moveEntryAcross(from, stat, to, meter);

    // Across volumes: copy the whole tree, and remove the source only once the copy is complete.
    TRY_VOID(checkFolderAllowsRemoval(from.folder.get(), from.folderStat, pathFromBytes(parentPath(source))));
    TRY_VOID(checkEntryRemovable(from.folderStat, stat, ::geteuid(), shownSource));
    UniqueFd folder(
        ::openat(from.folder.get(), from.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return systemFailure(errno);
    TreeCopier copier(meter, CopyPurpose::Move, Overwrite::No, shownSource, shownTarget);
    Result<void> copied = copier.copyAsNewFolder(folder.get(), stat, to.folder.get(), to.name);
    if (copied)
        copied = copier.commit();
    if (!copied) {
        copier.rollback();
        return copied;
    }
    // From here on the copy is complete: finish removing the source even if asked to stop, so that the
    // user is not left with a half-removed source.
    meter.ignoreCancel();
    const FolderListing listing = copier.takeSourceListing(from.name);
    Result<void> removed = removeListed(from.folder.get(), listing, shownSource, meter);
    if (!removed) {
        const Error& e = removed.error();
        return Error(e.code(), e.text() + pathToBytes(QStringLiteral("; the copy at %1 is complete")
                                                          .arg(quoted(shownTarget))));
    }
    return {};
}

} // namespace

Result<void> FileSystemObject::CopyFile(const QString& source, const QString& destination,
                                        Overwrite overwrite) {
    ProgressMeter meter(m_progress);
    Result<void> done = copyFile(pathToBytes(source), pathToBytes(destination), overwrite, meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Copy, source, destination);
    return done;
}

Result<void> FileSystemObject::CopyFolder(const QString& source, const QString& destination,
                                          Overwrite overwrite) {
    ProgressMeter meter(m_progress);
    Result<void> done = copyFolder(pathToBytes(source), pathToBytes(destination), overwrite, meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Copy, source, destination);
    return done;
}

Result<void> FileSystemObject::DeleteFile(const QString& path, Force force) {
    ProgressMeter meter(m_progress);
    Result<void> done = deleteFile(pathToBytes(path), force, meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Delete, path);
    return done;
}

Result<void> FileSystemObject::DeleteFolder(const QString& path, Force force) {
    ProgressMeter meter(m_progress);
    Result<void> done = deleteFolder(pathToBytes(path), force, meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Delete, path);
    return done;
}

Result<void> FileSystemObject::MoveFile(const QString& source, const QString& destination) {
    ProgressMeter meter(m_progress);
    Result<void> done = moveFile(pathToBytes(source), pathToBytes(destination), meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Move, source, destination);
    return done;
}

Result<void> FileSystemObject::MoveFolder(const QString& source, const QString& destination) {
    ProgressMeter meter(m_progress);
    Result<void> done = moveFolder(pathToBytes(source), pathToBytes(destination), meter);
    if (!done)
        return inOperation(done.releaseError(), Operation::Move, source, destination);
    return done;
}

} // namespace platform::fs
