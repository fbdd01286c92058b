#include "platform/fs/file_system_object.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/path_parts.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/single_entry_copy.h"
#include "platform/fs/system.h"
#include "platform/fs/temporary_name.h"
#include "platform/fs/trash.h"
#include "platform/fs/transfer_route.h"
#include "platform/fs/tree_copy.h"
#include "platform/fs/tree_removal.h"
#include "platform/fs/volume_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY;

// A path taken apart: its folder (open) and its last component.
struct Placed {
    UniqueFd folder;
    FileStat folderStat;
    std::string name;
};

Error noEntryOfItsFolder() {
    return refusal(EINVAL, "a path ending in \".\" or \"..\" names no entry of its folder");
}

Result<Placed> place(const std::string& path) {
    if (path.empty())
        return systemFailure(ENOENT);
    Placed placed;
    placed.name = lastComponent(path);
    if (isDotName(placed.name))
        return noEntryOfItsFolder();
    const std::string folder = parentPath(path);
    placed.folder = TRY(worded(system::open(folder.c_str(), kOpenFolder), "opening", folder));
    placed.folderStat = TRY(worded(system::fstat(placed.folder.get()), "opening", folder));
    return placed;
}

// The statx of `name` of `folder` itself (a link not followed), or nothing when there is no such entry.
Result<std::optional<FileStat>> entryStat(int folder, const std::string& name, std::string_view shown) {
    auto stat = system::fstatat(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
    if (stat)
        return std::optional<FileStat>(stat.value());
    if (stat.error().code == ENOENT)
        return std::optional<FileStat>();
    return systemFailure(stat.error(), "reading", shown);
}

bool isExistingFolder(const std::string& path) {
    auto stat = system::fstatat(AT_FDCWD, path.c_str(), 0);
    return stat && stat.value().isDir();
}

// The path a copy or move of `source` takes: into `destination` under the source's name when it ends
// in the separator or is a folder already, `destination` itself otherwise.
std::string targetPath(const std::string& source, const std::string& destination) {
    if (endsWithSeparator(destination))
        return destination + lastComponent(source);
    if (isExistingFolder(destination))
        return destination + '/' + lastComponent(source);
    return destination;
}

Error alreadyExists() {
    return Error(EEXIST, "File already exists");
}

// A file path that ends in the separator (no file was highlighted) names a folder, never a file.
Error notAFile(const std::string& path) {
    auto stat = system::fstatat(AT_FDCWD, path.c_str(), 0);
    if (!stat)
        return systemFailure(stat.error());
    return systemFailure(stat.value().isDir() ? EISDIR : ENOTDIR);
}

Error intoItself(const char* doing) {
    return refusal(EINVAL,
                   std::string("cannot ") + doing + " a folder into itself or into one of its own folders");
}

Error intoItsOwnFolder(const char* doing) {
    return refusal(EINVAL,
                   std::string("cannot ") + doing + " a folder into the folder that already holds it");
}

// Refuses a copy or move of the folder `source` into the folder open as `folder`: the source itself
// or any folder below it.
Result<void> refuseIfWithin(int folder, const FileStat& source, const char* doing) {
    if (TRY(worded(isWithinFolder(folder, source))))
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
    entry.stat = TRY(
        worded(system::fstatat(entry.placed.folder.get(), entry.placed.name.c_str(), AT_SYMLINK_NOFOLLOW)));
    if (entry.stat.isDir())
        return systemFailure(EISDIR);
    if (entry.stat.mountRoot)
        return refusal(EBUSY, "a volume is mounted there");
    return entry;
}

Result<void> refuseVolumeRoot(const Placed& placed, const FileStat& stat, const std::string& shown) {
    if (placed.name.empty() || isVolumeRoot(stat, placed.folderStat))
        return refusal(EBUSY, quoted(shown) + " is the root of a volume");
    return {};
}

// The folder that DeleteFolder and MoveFolder act on: a folder that is no volume's root, or a link
// that leads to a folder (then the link itself is what they act on).
Result<Entry> placeFolder(const std::string& path) {
    Entry entry{TRY(place(path)), {}};
    if (entry.placed.name.empty()) // "/" itself
        return refuseVolumeRoot(entry.placed, entry.placed.folderStat, path).releaseError();
    entry.stat = TRY(
        worded(system::fstatat(entry.placed.folder.get(), entry.placed.name.c_str(), AT_SYMLINK_NOFOLLOW)));
    if (entry.stat.isLink()) {
        if (!isExistingFolder(path))
            return systemFailure(ENOTDIR);
        return entry;
    }
    if (!entry.stat.isDir())
        return systemFailure(ENOTDIR);
    TRY_VOID(refuseVolumeRoot(entry.placed, entry.stat, path));
    return entry;
}

Result<void> copyFile(const std::string& source, const std::string& destination, Overwrite overwrite,
                      ProgressMeter& meter) {
    if (source.empty() || endsWithSeparator(source))
        return source.empty() ? systemFailure(ENOENT) : notAFile(source);
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    UniqueFd in = TRY(worded(system::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY)));
    const FileStat stat = TRY(worded(system::fstat(in.get())));
    if (stat.isDir())
        return systemFailure(EISDIR);
    if (!stat.isRegular())
        return refusal(EINVAL, quoted(source) + " is not a regular file");
    ::fcntl(in.get(), F_SETFL, 0);

    std::string target = targetPath(source, destination);
    Placed placed = TRY(place(target));
    std::optional<FileStat> existing = TRY(entryStat(placed.folder.get(), placed.name, target));
    if (existing && existing->isLink()) {
        // Copying onto a link replaces what the link points to, and the link stays.
        auto resolved = system::realpath(target.c_str());
        if (!resolved)
            return refusal(resolved.error().code, quoted(target) + " is a link that leads nowhere");
        target = std::move(resolved).value();
        placed = TRY(place(target));
        existing = TRY(entryStat(placed.folder.get(), placed.name, target));
    }
    if (existing) {
        if (existing->isDir())
            return refusal(EISDIR, quoted(target) + " is a folder");
        if (existing->sameFileAs(stat))
            return refusal(EINVAL, "the source and the destination are the same file");
        if (overwrite == Overwrite::No)
            return alreadyExists();
        if (!existing->ownerWritable())
            return refusal(EACCES, quoted(target) + " is read-only");
        if (!existing->isRegular())
            return refusal(EINVAL, quoted(target) + " is not a regular file");
    }

    removeLeftovers(placed.folder.get());
    CopyMethod method = CopyMethod::Clone;
    ReplacingFile copy =
        TRY(writeCopyBeside(in.get(), stat, placed.folder.get(), placed.name, Ownership::ours(), method,
                            existing ? Writeback::Early : Writeback::Lazy, meter));
    if (existing)
        TRY_VOID(worded(copy.commit(Replace::Yes, Durability::Flushed)));
    else if (auto put = copy.commit(Replace::No, Durability::Unflushed); !put)
        return put.error().code == EEXIST ? alreadyExists() : systemFailure(put.error());
    meter.addItem();
    return {};
}

Result<void> copyFolder(const std::string& source, const std::string& destination, Overwrite overwrite,
                        ProgressMeter& meter) {
    if (source.empty())
        return systemFailure(ENOENT);
    if (isDotName(lastComponent(source)))
        return noEntryOfItsFolder();
    UniqueFd folder = TRY(worded(system::open(source.c_str(), kOpenFolder)));
    const FileStat stat = TRY(worded(system::fstat(folder.get())));

    const std::string target = targetPath(source, destination);
    TreeCopier copier(meter, CopyPurpose::Copy, overwrite, source, target);
    Result<void> copied;

    auto existing = system::open(target.c_str(), kOpenFolder);
    if (existing) {
        // A folder of the copy's name is there already: the copy merges into it.
        const FileStat targetStat = TRY(worded(system::fstat(existing.value().get()), "reading", target));
        // Only the folder that holds the source gives the source itself as the target.
        if (targetStat.sameFileAs(stat))
            return intoItsOwnFolder("copy");
        TRY_VOID(refuseIfWithin(existing.value().get(), stat, "copy"));
        removeLeftovers(existing.value().get());
        copied = copier.copyIntoFolder(folder.get(), stat, existing.value().get());
    } else {
        if (existing.error().code == ENOTDIR)
            return refusal(EEXIST, quoted(target) + " is a file");
        if (existing.error().code != ENOENT)
            return systemFailure(existing.error(), "opening", target);
        Placed placed = TRY(place(target));
        TRY_VOID(refuseIfWithin(placed.folder.get(), stat, "copy"));
        removeLeftovers(placed.folder.get());
        // Made under a temporary name and given its own once complete, so that a run killed part-way
        // leaves nothing that looks like the copy.
        const std::string beside = temporaryName();
        copied = copier.copyAsNewFolder(folder.get(), stat, placed.folder.get(), beside);
        if (copied) {
            if (auto put = renameNoReplace(placed.folder.get(), beside.c_str(), placed.folder.get(),
                                           placed.name.c_str());
                !put)
                copied = put.error().code == EEXIST ? alreadyExists() : systemFailure(put.error());
            else
                copier.settleNewFolder();
        }
    }
    if (copied)
        copied = copier.commit();
    if (!copied)
        copier.rollback();
    return copied;
}

enum class Removal { Permanent, ToTrash };

// Moves the entry to the Trash when asked to and its volume has one; false when it is still there.
Result<bool> trashed(Removal removal, const Placed& placed, const FileStat& stat, const std::string& path,
                     std::optional<std::uint64_t> treeBytes = std::nullopt) {
    if (removal == Removal::Permanent)
        return false;
    return TRY(moveToTrash(placed.folder.get(), placed.folderStat, placed.name, stat, path, treeBytes)) ==
           Trashed::InTrash;
}

Result<void> deleteFile(const std::string& path, Force force, Removal removal, ProgressMeter& meter) {
    const Entry entry = TRY(placeFile(path));
    if (force == Force::No && !entry.stat.isLink() && !entry.stat.ownerWritable())
        return refusal(EACCES, "the file is read-only");
    if (!TRY(trashed(removal, entry.placed, entry.stat, path)))
        TRY_VOID(worded(system::unlinkat(entry.placed.folder.get(), entry.placed.name.c_str(), 0)));
    meter.addItem();
    return {};
}

// The whole tree is checked before anything goes, for the Trash too: what a delete would refuse is
// refused there as well, and the Trash never takes a tree that its emptying would stop half-way in
// (a volume mounted inside).
Result<void> deleteFolder(const std::string& path, Force force, Removal removal, ProgressMeter& meter) {
    const Entry entry = TRY(placeFolder(path));
    const Placed& placed = entry.placed;
    if (entry.stat.isLink()) {
        // A folder reached through a link: the link goes, what it leads to stays.
        if (!TRY(trashed(removal, placed, entry.stat, path)))
            TRY_VOID(worded(system::unlinkat(placed.folder.get(), placed.name.c_str(), 0)));
        meter.addItem();
        return {};
    }
    TRY_VOID(checkFolderAllowsRemoval(placed.folder.get(), placed.folderStat, parentPath(path)));
    TRY_VOID(checkEntryRemovable(placed.folderStat, entry.stat, ::geteuid(), path));
    const FolderListing listing =
        TRY(listForRemoval(placed.folder.get(), placed.name, entry.stat, force, path, meter));
    if (TRY(trashed(removal, placed, entry.stat, path, bytesIn(listing)))) {
        meter.addItem();
        return {};
    }
    return removeListed(placed.folder.get(), listing, path, meter);
}

// Moving a file, link, pipe, socket or device to another volume: copy it to its place, make sure the
// copy is on disk, then remove the source.
Result<void> moveEntryAcross(const Placed& from, const FileStat& stat, const Placed& to,
                             const std::string& target, ProgressMeter& meter) {
    UniqueFd in;
    EntryStamp copied = EntryStamp::of(stat);
    if (stat.isRegular()) {
        in = TRY(worded(system::openat(from.folder.get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK)));
        const FileStat opened = TRY(worded(system::fstat(in.get())));
        if (!opened.isRegular() || opened.ino != stat.ino)
            return refusal(ENOENT, "the file was replaced by something else while the move ran");
        copied = EntryStamp::of(opened);
        CopyMethod method = CopyMethod::Clone;
        ReplacingFile copy = TRY(writeCopyBeside(in.get(), stat, to.folder.get(), to.name,
                                                 Ownership::keepSource(), method, Writeback::Early, meter));
        if (auto put = copy.commit(Replace::No, Durability::Flushed); !put)
            return put.error().code == EEXIST ? alreadyExists() : systemFailure(put.error());
    } else {
        std::string linkTarget;
        if (stat.isLink())
            linkTarget = TRY(worded(system::readlinkat(from.folder.get(), from.name.c_str(), stat.size)));
        if (auto made = makeLike(to.folder.get(), to.name.c_str(), stat, linkTarget); !made)
            return made.error().code == EEXIST ? alreadyExists() : systemFailure(made.error());
        keepEntryAttributes(to.folder.get(), to.name.c_str(), stat, Ownership::keepSource());
        TRY_VOID(worded(flushFolderOf(to.folder.get(), to.name)));
    }
    // The source goes only as it was copied: the file itself through its open descriptor, and the name
    // still that file's. One that changed stays, and so does its complete copy.
    const auto now = system::fstatat(from.folder.get(), from.name.c_str(), AT_SYMLINK_NOFOLLOW);
    const auto held = in.valid() ? system::fstat(in.get()) : now;
    if (!now || !held || !copied.matches(now.value()) || !copied.matches(held.value()))
        return refusal(EBUSY, "the source changed after it was copied, so it is left in place; the copy at " +
                                  quoted(target) + " is complete");
    if (auto removed = system::unlinkat(from.folder.get(), from.name.c_str(), 0); !removed) {
        (void)system::unlinkat(to.folder.get(), to.name.c_str(), 0); // the source stays, so the copy goes
        return systemFailure(removed.error());
    }
    meter.addItem();
    return {};
}

enum class Renamed { Yes, OnAnotherVolume };

// A move within a volume is one rename; `replace` lets it take the place of an empty folder.
Result<Renamed> renameWithinVolume(const Placed& from, const Placed& to, Replace replace,
                                   ProgressMeter& meter) {
    auto renamed =
        replace == Replace::Yes
            ? system::renameat(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str())
            : renameNoReplace(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str());
    if (!renamed) {
        const int code = renamed.error().code;
        if (code == EXDEV)
            return Renamed::OnAnotherVolume;
        if (code == EEXIST && replace == Replace::No)
            return alreadyExists();
        if (code == ENOTEMPTY || code == EEXIST)
            return systemFailure(ENOTEMPTY);
        return systemFailure(renamed.error());
    }
    meter.addItem();
    return Renamed::Yes;
}

Result<void> moveFile(const std::string& source, const std::string& destination, ProgressMeter& meter) {
    const Entry entry = TRY(placeFile(source));
    const std::string target = targetPath(source, destination);
    const Placed to = TRY(place(target));
    if (to.name.empty() || TRY(entryStat(to.folder.get(), to.name, {})))
        return alreadyExists();
    if (TRY(renameWithinVolume(entry.placed, to, Replace::No, meter)) == Renamed::Yes)
        return {};
    removeLeftovers(to.folder.get());
    return moveEntryAcross(entry.placed, entry.stat, to, target, meter);
}

// Whether the folder `name` of `folder` holds anything.
Result<bool> holdsAnything(int folder, const std::string& name, const std::string& shown) {
    UniqueFd opened =
        TRY(worded(system::openat(folder, name.c_str(), kOpenFolder | O_NOFOLLOW), "reading", shown));
    DirReader reader = TRY(worded(DirReader::open(opened.get()), "reading", shown));
    return TRY(worded(reader.next(), "reading", shown)) != nullptr;
}

Result<void> moveFolder(const std::string& source, const std::string& destination, ProgressMeter& meter) {
    const Entry entry = TRY(placeFolder(source));
    const Placed& from = entry.placed;
    const FileStat& stat = entry.stat;
    const std::string target = targetPath(source, destination);
    const Placed to = TRY(place(target));
    if (to.name.empty())
        return alreadyExists();
    if (stat.isDir())
        TRY_VOID(refuseIfWithin(to.folder.get(), stat, "move"));

    Replace replace = Replace::No;
    if (const std::optional<FileStat> existing = TRY(entryStat(to.folder.get(), to.name, target))) {
        if (existing->sameFileAs(stat))
            return intoItsOwnFolder("move");
        if (!existing->isDir() || !stat.isDir())
            return alreadyExists();
        if (TRY(holdsAnything(to.folder.get(), to.name, target)))
            return refusal(ENOTEMPTY, quoted(target) + " is a folder that is not empty");
        replace = Replace::Yes; // an empty folder of its name gives way, as with mv
    }
    if (TRY(renameWithinVolume(from, to, replace, meter)) == Renamed::Yes)
        return {};
    if (stat.isLink())
        return moveEntryAcross(from, stat, to, target, meter);

    // Across volumes: copy the whole tree beside its place, put it there, have it on disk, and only
    // then remove the source.
    TRY_VOID(checkFolderAllowsRemoval(from.folder.get(), from.folderStat, parentPath(source)));
    TRY_VOID(checkEntryRemovable(from.folderStat, stat, ::geteuid(), source));
    UniqueFd folder =
        TRY(worded(system::openat(from.folder.get(), from.name.c_str(), kOpenFolder | O_NOFOLLOW)));
    removeLeftovers(to.folder.get());
    const std::string beside = temporaryName();
    TreeCopier copier(meter, CopyPurpose::Move, Overwrite::No, source, target);
    Result<void> copied = copier.copyAsNewFolder(folder.get(), stat, to.folder.get(), beside);
    if (copied)
        copied = copier.commit();
    if (!copied) {
        copier.rollback();
        return copied;
    }
    auto put = replace == Replace::Yes
                   ? system::renameat(to.folder.get(), beside.c_str(), to.folder.get(), to.name.c_str())
                   : renameNoReplace(to.folder.get(), beside.c_str(), to.folder.get(), to.name.c_str());
    if (!put) {
        removeOwnTree(to.folder.get(), beside, copier.newFolder());
        if (put.error().code == EEXIST && replace == Replace::No)
            return alreadyExists();
        return systemFailure(put.error().code == EEXIST ? ENOTEMPTY : put.error().code);
    }
    copier.settleNewFolder();
    if (auto flushed = system::syncfs(to.folder.get()); !flushed) {
        // The copy may not be on disk, so the source stays.
        Error failure = systemFailure(flushed.error(), "writing", target);
        (void)system::renameat(to.folder.get(), to.name.c_str(), to.folder.get(), beside.c_str());
        removeOwnTree(to.folder.get(), beside, copier.newFolder());
        return failure;
    }
    // From here on the copy is complete: finish removing the source even if asked to stop, so that the
    // user is not left with a half-removed source.
    meter.ignoreCancel();
    const FolderListing listing = copier.takeSourceListing(from.name);
    Result<void> removed = removeListed(from.folder.get(), listing, source, meter);
    if (!removed) {
        const Error& e = removed.error();
        return Error(e.code(), e.text() + "; the copy at " + quoted(target) + " is complete");
    }
    return {};
}

bool containsNul(const Path& path) {
    return path.bytes().find('\0') != std::string::npos;
}

Error nulInPath() {
    return refusal(EINVAL, "a path holds the character U+0000");
}

template <class Call>
Result<void> run(Progress* progress, Operation operation, const Path& source, const Path& destination,
                 Call call) {
    ProgressMeter meter(progress);
    // The system would read a path only up to a NUL byte in it, and so act on another entry than the
    // one named: such a path is refused before anything is touched.
    Result<void> done = containsNul(source) || containsNul(destination) ? nulInPath() : call(meter);
    if (!done)
        return inOperation(done.releaseError(), operation, source, destination);
    return done;
}

// The installed route, when this object may use it and it takes the transfer.
const TransferRoute* routeTaking(Route route, Transfer transfer, const Path& source, const Path& destination) {
    const TransferRoute* installed = route == Route::Installed ? installedTransferRoute() : nullptr;
    if (!installed || containsNul(source) || containsNul(destination))
        return nullptr;
    return installed->takes(transfer, source, destination) ? installed : nullptr;
}

} // namespace

Result<void> FileSystemObject::CopyFile(const Path& source, const Path& destination, Overwrite overwrite) {
    if (const TransferRoute* other = routeTaking(m_route, Transfer::CopyFile, source, destination))
        return other->carry(Transfer::CopyFile, source, destination, overwrite, m_progress);
    return run(m_progress, Operation::Copy, source, destination, [&](ProgressMeter& meter) {
        return copyFile(source.bytes(), destination.bytes(), overwrite, meter);
    });
}

Result<void> FileSystemObject::CopyFolder(const Path& source, const Path& destination, Overwrite overwrite) {
    if (const TransferRoute* other = routeTaking(m_route, Transfer::CopyFolder, source, destination))
        return other->carry(Transfer::CopyFolder, source, destination, overwrite, m_progress);
    return run(m_progress, Operation::Copy, source, destination, [&](ProgressMeter& meter) {
        return copyFolder(source.bytes(), destination.bytes(), overwrite, meter);
    });
}

Result<void> FileSystemObject::DeleteFile(const Path& path, Force force) {
    return run(m_progress, Operation::Delete, path, {},
               [&](ProgressMeter& meter) { return deleteFile(path.bytes(), force, Removal::Permanent, meter); });
}

Result<void> FileSystemObject::DeleteFolder(const Path& path, Force force) {
    return run(m_progress, Operation::Delete, path, {},
               [&](ProgressMeter& meter) { return deleteFolder(path.bytes(), force, Removal::Permanent, meter); });
}

Result<void> FileSystemObject::TrashFile(const Path& path, Force force) {
    return run(m_progress, Operation::Delete, path, {},
               [&](ProgressMeter& meter) { return deleteFile(path.bytes(), force, Removal::ToTrash, meter); });
}

Result<void> FileSystemObject::TrashFolder(const Path& path, Force force) {
    return run(m_progress, Operation::Delete, path, {},
               [&](ProgressMeter& meter) { return deleteFolder(path.bytes(), force, Removal::ToTrash, meter); });
}

Result<void> FileSystemObject::MoveFile(const Path& source, const Path& destination) {
    if (const TransferRoute* other = routeTaking(m_route, Transfer::MoveFile, source, destination))
        return other->carry(Transfer::MoveFile, source, destination, Overwrite::No, m_progress);
    return run(m_progress, Operation::Move, source, destination,
               [&](ProgressMeter& meter) { return moveFile(source.bytes(), destination.bytes(), meter); });
}

Result<void> FileSystemObject::MoveFolder(const Path& source, const Path& destination) {
    if (const TransferRoute* other = routeTaking(m_route, Transfer::MoveFolder, source, destination))
        return other->carry(Transfer::MoveFolder, source, destination, Overwrite::No, m_progress);
    return run(m_progress, Operation::Move, source, destination,
               [&](ProgressMeter& meter) { return moveFolder(source.bytes(), destination.bytes(), meter); });
}

} // namespace platform::fs
