#pragma once
// The file system object: the six calls the file manager makes, with the classic argument rules, built
// on POSIX calls (never a shell). Every call either completes or leaves the user's files as they were;
// a failure comes back as an Error whose text names the operation, the path(s) and the system's reason.
//
// Argument rules (as the platform's scripting object has them):
// - CopyFile/MoveFile: a destination ending in "/" is a folder to put the file in under its own name;
//   an existing folder as destination likewise; otherwise the destination is the new file's path.
// - CopyFolder/MoveFolder: the destination is the folder the source's contents become when it ends in
//   "/" or does not exist ... (see the implementation's notes for the exact rules it follows).
//
// A long operation reports through Progress, which is called on the thread that runs the operation
// and may ask it to stop; a stopped operation returns Error::cancelled() and leaves the data as a
// failure would.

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
