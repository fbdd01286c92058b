#pragma once
// Reading and writing whole text files for the rich-text box and the editor.
//
// Only regular files are read: a folder, a named pipe, a socket or a device is refused at once, never
// waited on, and so is a file larger than the memory the program may have.
//
// Writing never destroys the old file. Usually the new content is written in full to a file of its own
// in the same folder (platform/fs/replacing_file.h), flushed to the disk and renamed over the old one,
// which keeps its permission bits. A file with other names (hard links), or one that belongs to another
// user and that we may write, is instead written into itself, so that it stays one file with its owner
// (in_place_save.h): its old content is first kept in full in a visible backup beside it
// (kept_backup.h), which goes once the new content is on the disk. A read-only file (no owner-write
// bit) is refused, as a copy refuses to replace one. A path that is a symbolic link is followed to the
// file it names; the link itself stays. Anything but a regular file there is refused and left as it
// is. Every failure comes back as an Error naming the file and the system's reason, and leaves the old
// content in the file or, where even putting it back failed, in the backup the error names.

#include "platform/core/result.h"
#include "platform/text/text_codec.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

namespace fs {
class Progress;
}

// A file's bytes as read, in one buffer.
struct FileContent {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

// A regular file opened for reading (never waiting on a named pipe or a device, which are refused),
// and what fstat() found.
struct OpenedFile {
    int descriptor = -1; // the caller's to close
    struct stat info {};
};
Result<OpenedFile> openRegularFile(const QString& path);

// The whole content of a regular file, read in one go. With `progress`, the bytes read so far are
// reported to it as the read goes on, and a cancel it asks for stops the read with Error::cancelled().
Result<FileContent> readRegularFile(const QString& path, fs::Progress* progress = nullptr);

// The whole content of a file, as bytes.
Result<QByteArray> readFileBytes(const QString& path);

// The whole content of a file, decoded as decodeText() does.
Result<DecodedText> readTextFile(const QString& path);

// Writes `text` as the whole content of the file, in one piece, with no line end added.
Result<void> writeTextFile(const QString& path, QStringView text, TextEncoding encoding);

// The same for bytes already encoded.
Result<void> writeFileReplacing(const QString& path, QByteArrayView bytes);

// Appends bytes to the file being written.
using WriteBytes = std::function<Result<void>(QByteArrayView)>;
// The same for content made a part at a time: `produce` passes each part to the WriteBytes it is given,
// and returns the first error, of its own or of a write. On an error the old file stays as it was.
Result<void> writeFileReplacing(const QString& path,
                                const std::function<Result<void>(const WriteBytes&)>& produce);

// Appends `size` bytes of the open file `source`, from `offset`, to the file being written: copied
// inside the kernel where the file systems allow, read and written otherwise. Where the file being
// saved over is itself the source (a save into the file itself), its old bytes are read from the copy
// kept of them, so the source's bytes are always those it held when the save began. A source that
// ends sooner fails the save.
using CopyBytes = std::function<Result<void>(int source, std::uint64_t offset, std::uint64_t size)>;
struct ContentWriter {
    WriteBytes write;
    CopyBytes copy;
};
// The same as writeFileReplacing(), for content that takes stretches of another file as they are.
Result<void> writeFileStreaming(const QString& path, const std::function<Result<void>(const ContentWriter&)>& produce);

} // namespace platform
