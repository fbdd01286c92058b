#pragma once
// Loading a file into the rich-text box's document and saving the document into a file, where a large
// file is not held in memory: it is read on demand (text/model/original_bytes.h), and a save copies its
// unchanged stretches from file to file. A file another program changed since it was loaded is noticed
// before it is saved over.

#include "platform/core/result.h"
#include "platform/text/model/text_model.h"

#include <QString>

class QWidget;

namespace platform {

namespace fs {
class Progress;
}

// Files up to this size are read whole into memory, where another program rewriting or cutting the
// file short cannot take the text from the user; larger ones are read on demand, so that the memory
// they take stays a small, bounded share of their size.
inline constexpr std::uint64_t kWholeInMemoryBytes = 32ull * 1024 * 1024;

// Files above this are shown from their head at once, while the rest is scanned in the background
// (see background_index.h): a whole scan before the first screen would hold it back noticeably (about
// 8 ms on 100 MiB in the page cache, and the disk's time for the whole file when it is not).
inline constexpr std::uint64_t kHeadFirstBytes = 64ull * 1024 * 1024;

struct LoadShape {
    std::uint64_t headFirstAbove = kHeadFirstBytes;
    std::size_t regionBytes = 0; // of the scan's regions; 0 for the usual
};

// Reads and scans the file (on the calling thread, telling `progress`), ready for TextModel::load(): a
// file above `shape.headFirstAbove` only its head.
Result<text::PreparedText> prepareDocument(const QString& path, fs::Progress& progress, const LoadShape& shape = {});

// What the user is told when the rest of a file shown from its head cannot be read (errno `code`).
Error restUnreadable(const QString& path, int code);

// What the user is told of a change underneath; empty for none.
QString changeNotice(const QString& path, text::FileChange change);

// Saves the document into `path` (see text_file.h), streaming it. Saving over the file it was loaded
// from once another program changed that file asks first (through `parent`'s message box): a file
// rewritten or cut short in place is refused, since its old bytes, which the document still needs, are
// gone. After a save over the loaded file, the document reads from the file as saved; true when that
// meant loading it again (a file transcoded into itself), which empties the undo history.
Result<bool> saveDocument(text::TextModel& model, const QString& path, QWidget* parent);

} // namespace platform
