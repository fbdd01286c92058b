#pragma once
// Reading and writing whole text files for the rich-text box and the editor.
//
// Writing never destroys the old file: the new content is written in full to a file of its own in the
// same folder (platform/fs/replacing_file.h) and renamed over the old one, which keeps its permission
// bits; by the platform's rule of durability (platform/fs/file_system_object.h) it is on the disk before
// it replaces a file. A path
// that is a symbolic link is followed to the file it names; the link itself stays. Every failure comes
// back as an Error naming the file and the system's reason, and leaves the old file as it was.

#include "platform/core/result.h"
#include "platform/text/text_codec.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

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

} // namespace platform
