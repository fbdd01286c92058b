#pragma once
// The file system object: the six calls the file manager makes, with the classic argument rules, built
// on POSIX calls (never a shell). Every call either completes or leaves the user's files as they were;
// a failure comes back as an Error whose code is the errno and whose text names the operation, the
// path(s) and the system's reason, in one shape for every call:
//     Cannot copy "/a/b" to "/c/": No space left on device
// The text is bytes (platform/core/result.h): our words in UTF-8, the paths' bytes as they are.
//
// Paths are Paths: the bytes of the names, converted from the window's text once, at this door. They
// are taken exactly as given ("/tmp/x/" when no file is highlighted, "//name" for a file in "/") and
// the separator is "/". Names are literal: "*" and "?" are ordinary characters of a Linux name and are
// never expanded, so a call acts on exactly the one entry it names. A path holding a NUL byte (U+0000
// in the window's text) would name another entry to the system, so it is refused (EINVAL) before
// anything is touched.
//
// Where a copy or a move goes, as cp -r and mv do it:
// - A destination that is an existing folder (a link to one is followed), or that ends in "/", is a
//   folder to put the source in under the source's own name ("/c" or "/c/" + "/a/b" gives "/c/b").
//   Any other destination is the path the source becomes; its folder must exist.
// - CopyFile: the source must be a regular file (a link to one is followed); copying onto an existing
//   file needs overwrite Yes, and fails when that file is read-only (no owner-write bit), is a folder,
//   or is the source itself (under any spelling, or through a hard link). Copying onto a link replaces
//   the file the link leads to; the link stays.
// - CopyFolder: where a folder of the copy's name is already there, the copy merges into it, entry by
//   entry: an existing file is replaced only with overwrite Yes (a read-only one never), an existing
//   folder receives the contents of the source folder of that name, and a file where the source has a
//   folder (or the other way round) fails the copy. Otherwise the copy is a new folder.
// - MoveFile: fails with "File already exists" when something has the name it would take; a move never
//   replaces a file. MoveFolder: may take the place of an empty folder of its name, as mv does; onto a
//   folder of its name that holds anything it fails ("Directory not empty"), onto anything else with
//   "File already exists". A move within a volume is a rename; across volumes the source is copied in
//   full and removed only once the copy is complete (owners, where allowed, and hard links are kept).
//   A source entry is removed only if it is still what was copied (inode, size, modification and
//   change times); one that changed meanwhile stays where it was, beside its complete copy, and the
//   error names it. "/" and the mount point of a volume cannot be moved.
// - Copying or moving a folder into itself, into any folder below it, or into the folder that already
//   holds it fails before anything is written.
// - DeleteFile: removes one file, link, pipe, socket or device; never a folder (a path ending in "/"
//   names a folder). DeleteFolder: removes the folder and everything in it; a link to a folder loses
//   only the link. "/" and the mount point of a volume are refused, and so is a folder with a volume
//   mounted anywhere inside it. Before anything is removed the whole tree is checked, so a refusal
//   removes nothing: with force No a read-only entry (no owner-write bit) is refused; immutable entries
//   and folders that we may not change are refused with either force.
// - TrashFile and TrashFolder: the same rules and refusals as DeleteFile and DeleteFolder, but the
//   entry moves to the desktop's Trash (trash.h), from which any desktop can put it back; where its
//   volume has no trash we may use, it is removed as they remove it. A folder that holds the Trash
//   itself is refused. The permanent deletes stay for the callers that mean them.
//
// How copies are made: symbolic links are copied as links, never followed (so a link loop cannot hang
// a copy); pipes, sockets and devices are made anew; permission bits (set-user and set-group bits
// excepted) and access and modification times are kept. A file that replaces another is written in
// full beside it (a ReplacingFile, replacing_file.h) and renamed over it only when the whole operation
// has succeeded; a failure or a cancellation part-way removes everything the operation created and
// leaves replaced files as they were. A folder copy puts all its files in place or none: the old ones
// wait under temporary names until every new one has its name, and a failure on the way puts back
// those already replaced (the error then ends "nothing was replaced").
//
// Nothing that looks complete is left by a run killed part-way: a new file is written without a name
// where the file system allows it (so a kill leaves nothing), or else, like a new folder, under a
// temporary name (".vostrel-PID-N.part") that it leaves for its own only when complete. Each temporary
// entry carries a mark that only this user's run could have set (run_mark.h); the next operation on a
// folder removes the marked leftovers of runs that have ended, and nothing else: not an entry someone
// renamed to such a name, not what a run on another machine or in another PID namespace is writing.
// An overwriting folder copy records its pending exchanges in a journal before the first one, so that
// the next operation in that folder finishes or undoes a step that a kill cut short.
//
// Against a tree that someone else changes while we run: removal (a delete, the undo of a copy, the
// source of a move) reaches each folder only through its parent's descriptor, never through a link and
// never by a path of several components, and goes on only into the very folder it listed (device and
// inode); a forced delete changes the mode only of folders opened so. A bounded number of descriptors
// is open at once however deep the tree.
//
// Durability, the one rule for every writer of the platform (copies, moves, the editor's save, the
// component registry):
// - A file that replaces an existing one has its new content flushed to the disk before the rename, and
//   its folder after it (a folder copy that replaces many flushes the first few files each and the rest
//   with one flush of the volume before the first exchange, and each folder once, after all renames).
// - A move across volumes has everything it copied on the disk before the first source entry is
//   removed: one syncfs of the destination volume for a folder, a flush of the file and its folder for
//   a single entry; never a flush per file of a tree.
// - A new copy that replaces nothing is left to the system unflushed, as cp leaves it.
//
// A tree is copied, merged, moved or deleted by the calling thread and a bounded pool of workers
// (work_pool.h), each folder by one of them under every rule above.
//
// A copy or move between a volume and another that the process's transfer route takes (a network drive
// and another volume, see transfer_route.h) goes by that route, under the rules above as far as its
// engine allows.
//
// A long operation reports through Progress, which is called on the thread that runs the operation (per
// entry, and per 8 MiB of a large file; every 20 ms while it waits for its workers) and may ask it to stop; a stopped operation returns
// Error::cancelled() and leaves the data as a failure would. A delete that is stopped part-way has
// removed what it removed; a move across volumes, once its copy is complete, finishes removing the
// source.

#include "platform/core/result.h"
#include "platform/fs/path.h"

#include <cstdint>

namespace platform::fs {

enum class Overwrite { No, Yes };
enum class Force { No, Yes };
// Whether copies and moves may go by the process's transfer route (transfer_route.h), where it takes
// them, or always by POSIX calls through the volumes' mount folders.
enum class Route { Installed, MountFolder };

class Progress {
public:
    virtual ~Progress() = default;
    // Work done so far: bytes copied and items (files, folders, links) finished.
    virtual void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) = 0;
    // Polled between items and between chunks of a large file; true stops the operation.
    virtual bool cancelRequested() const = 0;
};

class FileSystemObject {
public:
    explicit FileSystemObject(Progress* progress = nullptr, Route route = Route::Installed)
        : m_progress(progress), m_route(route) {}

    Result<void> CopyFile(const Path& source, const Path& destination, Overwrite overwrite);
    Result<void> CopyFolder(const Path& source, const Path& destination, Overwrite overwrite);
    Result<void> DeleteFile(const Path& path, Force force);
    Result<void> DeleteFolder(const Path& path, Force force);
    Result<void> TrashFile(const Path& path, Force force);
    Result<void> TrashFolder(const Path& path, Force force);
    Result<void> MoveFile(const Path& source, const Path& destination);
    Result<void> MoveFolder(const Path& source, const Path& destination);

private:
    Progress* m_progress;
    Route m_route;
};

} // namespace platform::fs
