#pragma once
// The file system object: the six calls the file manager makes, with the classic argument rules, built
// on POSIX calls (never a shell). Every call either completes or leaves the user's files as they were;
// a failure comes back as an Error whose code is the errno and whose text names the operation, the
// path(s) and the system's reason: Cannot copy "/a/b" to "/c/": No space left on device
//
// Paths are taken exactly as given ("/tmp/x/" when no file is highlighted, "//name" for a file in "/")
// and the separator is "/". Names are literal: "*" and "?" are ordinary characters of a Linux name and
// are never expanded, so a call acts on exactly the one entry it names. Names that are not UTF-8 travel
// through the text losslessly (platform/bridge/path_text.h).
//
// Where the copy or move goes:
// - A destination that ends in "/" is a folder to put the source in under the source's own name
//   ("/c/" + "b" gives "/c/b"); any other destination is the path the source becomes.
// - CopyFile: the source must be a regular file (a link to one is followed); copying onto an existing
//   file needs overwrite Yes, and fails when that file is read-only (no owner-write bit), is a folder,
//   or is the source itself (under any spelling, or through a hard link). Copying onto a link replaces
//   the file the link leads to; the link stays.
// - CopyFolder: when the destination is an existing folder the source's contents are copied into it,
//   entry by entry: an existing file is replaced only with overwrite Yes (a read-only one never), and an
//   existing folder receives the contents of the source folder of that name. Otherwise the destination
//   is created as the copy. Copying a folder into itself or any folder below it fails before anything
//   is written.
// - MoveFile, MoveFolder: fail with "File already exists" when the destination exists, whatever it is;
//   nothing is replaced. A move within a volume is a rename; across volumes the source is copied in
//   full and removed only once the copy is complete (owners, where allowed, and hard links are kept).
//   A folder cannot be moved into itself; "/" and the mount point of a volume cannot be moved.
// - DeleteFile: removes one file, link, pipe, socket or device; never a folder (a path ending in "/"
//   names a folder). DeleteFolder: removes the folder and everything in it; a link to a folder loses
//   only the link. "/" and the mount point of a volume are refused, and so is a folder with a volume
//   mounted anywhere inside it. Before anything is removed the whole tree is checked, so a refusal
//   removes nothing: with force No a read-only entry (no owner-write bit) is refused; immutable entries
//   and folders that we may not change are refused with either force.
//
// How copies are made: symbolic links are copied as links, never followed (so a link loop cannot hang
// a copy); pipes, sockets and devices are made anew; permission bits (set-user and set-group bits
// excepted) and access and modification times are kept. A file that replaces another is written in
// full beside it and renamed over it only when the whole operation has succeeded; a failure or a
// cancellation part-way removes everything the operation created and leaves replaced files as they
// were. Files are not synced one by one.
//
// A long operation reports through Progress, which is called on the thread that runs the operation (per
// entry, and per 8 MiB of a large file) and may ask it to stop; a stopped operation returns
// Error::cancelled() and leaves the data as a failure would. A delete that is stopped part-way has
// removed what it removed; a move across volumes, once its copy is complete, finishes removing the
// source.

#include "platform/core/result.h"

#include <QString>

#include <cstdint>

namespace platform::fs {

enum class Overwrite { No, Yes };
enum class Force { No, Yes };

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
    explicit FileSystemObject(Progress* progress = nullptr) : m_progress(progress) {}

    Result<void> CopyFile(const QString& source, const QString& destination, Overwrite overwrite);
    Result<void> CopyFolder(const QString& source, const QString& destination, Overwrite overwrite);
    Result<void> DeleteFile(const QString& path, Force force);
    Result<void> DeleteFolder(const QString& path, Force force);
    Result<void> MoveFile(const QString& source, const QString& destination);
    Result<void> MoveFolder(const QString& source, const QString& destination);

private:
    Progress* m_progress;
};

} // namespace platform::fs
