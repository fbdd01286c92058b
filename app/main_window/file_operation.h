#pragma once
// The six file operations of the main window, apart from the window: which paths each takes from the two
// panes, the one call it makes on the file system object, and what the user is told afterwards. The
// window only gathers the panes' state and shows the results.
//
// Paths are joined by plain concatenation with "/", so they reach the call and the messages exactly as
// formed: a file list with nothing highlighted gives its folder followed by "/", and a file in "/" gives
// "//name".

#include "platform/core/result.h"
#include "platform/fs/file_system_object.h"

#include <QString>

namespace vostrel {

enum class FileOperation { CopyFile, CopyFolder, DeleteFile, DeleteFolder, MoveFile, MoveFolder };

// What one pane shows at the moment of the click: its folder list's open folder, its file list's folder
// and highlighted file name (empty when none is highlighted).
struct PaneState {
    QString folder;
    QString fileFolder;
    QString fileName;
};

struct OperationPaths {
    QString source;
    QString destination; // empty for the two deletes
};

// A file list's folder joined with its highlighted name.
QString filePath(const PaneState& pane);

OperationPaths operationPaths(FileOperation operation, const PaneState& from, const PaneState& to);

// Makes the operation's one call, with its arguments: copies overwrite; the deletes move the entry to the
// Trash, from which the user can put it back (deleting it for good only where no trash can be used),
// and do not force.
platform::Result<void> performOperation(FileOperation operation, const OperationPaths& paths,
                                        platform::fs::Progress* progress);

struct Message {
    QString text;
    int style; // message box style number
};

// The message shown once the call has returned normally.
Message successMessage(FileOperation operation, const OperationPaths& paths);
// The message for a call that failed or was cancelled: names the operation, the path(s) and the reason.
Message failureMessage(FileOperation operation, const OperationPaths& paths, const platform::Error& error);
// The heading of the progress dialog while the call runs.
QString progressDescription(FileOperation operation, const OperationPaths& paths);

// `folder` if it still exists, else the nearest folder above it that does ("/" at the last): where a
// pane goes when an operation took its open folder away.
QString nearestExistingFolder(const QString& folder);

} // namespace vostrel
