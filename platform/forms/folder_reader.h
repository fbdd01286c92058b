#pragma once
// Reads one folder for the folder and file lists: a single readdir walk that keeps the names of one
// kind, decoded losslessly, sorted as a user reads them (case-insensitively). Names starting with "."
// are hidden, as the lists' default hides hidden files. A symbolic link counts as the kind it points to
// (a dangling link is a file, so that it can still be deleted).

#include "platform/core/result.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform {

enum class EntryKind { Files, Folders };

Result<std::vector<QString>> readFolder(const QString& folder, EntryKind kind);

// Both kinds from one walk, each sorted as readFolder sorts it; the hidden ones too when asked (a file
// dialog shows them on request). "." and ".." are never listed.
struct FolderContents {
    std::vector<QString> folders;
    std::vector<QString> files;
};
enum class HiddenEntries { Left, Listed };
Result<FolderContents> readFolderContents(const QString& folder, HiddenEntries hidden = HiddenEntries::Left);

// The same walk handing each entry to `take(name, isFolder)` in the folder's own order, its name as its
// bytes: for a caller that decodes and orders them itself (with the two calls below), on other threads
// while the walk goes on.
Result<void> walkStoredEntries(const QString& folder, HiddenEntries hidden,
                               const std::function<void(const char* name, bool isFolder)>& take);

// The order the lists read names in: by `readingKey` of each name (its case-folded text), ties by the
// exact text.
QString readingKey(const QString& name);
bool readsBefore(const QString& keyA, const QString& nameA, const QString& keyB, const QString& nameB);

// A folder's path joined with one of its entries' names, with a single separator after "/".
QString childPath(const QString& folder, const QString& name);

} // namespace platform
