/*
 * Turns a chosen copy, move or delete of a file or folder into its paths, the file system call and
 * the texts shown to the user. The two panes' state first becomes a pair of paths, and that same
 * pair then feeds the operation, the progress text and the success or failure message. The
 * functions keep no state between calls. A separate helper finds the closest folder that still
 * exists above a given path.
 */
#include "app/main_window/file_operation.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/message_box.h"

#include <QCoreApplication>

#include <sys/stat.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileOperation) }; // the translator's context of this file's texts
} // namespace

namespace vostrel {

namespace {

using platform::fs::FileSystemObject;
using platform::fs::Force;
using platform::fs::Overwrite;
using platform::fs::Path;

bool isDelete(FileOperation operation) {
    return operation == FileOperation::DeleteFile || operation == FileOperation::DeleteFolder;
}

// "Copying the file", "Deleting the folder", ...: the operation as the failure and progress texts name it.
QString operationName(FileOperation operation) {
    // There is no default case, so compilers can warn when a new operation is not handled here.
    switch (operation) {
    case FileOperation::CopyFile:
        return Texts::tr("Copying the file");
    case FileOperation::CopyFolder:
        return Texts::tr("Copying the folder");
    case FileOperation::DeleteFile:
        return Texts::tr("Deleting the file");
    case FileOperation::DeleteFolder:
        return Texts::tr("Deleting the folder");
    case FileOperation::MoveFile:
        return Texts::tr("Moving the file");
    case FileOperation::MoveFolder:
        return Texts::tr("Moving the folder");
    }
    return {};
}

// A delete has no destination, so its source path stands alone without the From and To labels.
QString pathLines(FileOperation operation, const OperationPaths& paths) {
    if (isDelete(operation))
        return paths.source;
    // Both paths go into one arg call, which fills the places in a single pass. With two chained
    // calls, a source path containing "%2" would have the destination put inside it.
    return Texts::tr("From: %1\nTo: %2").arg(paths.source, paths.destination);
}

} // namespace

// Joins the parts as they stand: "/home/docs" and "a.txt" give "/home/docs/a.txt".
QString filePath(const PaneState& pane) {
    return pane.fileFolder + QLatin1Char('/') + pane.fileName;
}

// File operations use a pane's file folder and file name, folder operations its separate folder
// field. The target pane supplies the complete destination, so a copied file takes the name held
// there, not the source's name. Deletes ignore the target pane and leave the destination empty.
OperationPaths operationPaths(FileOperation operation, const PaneState& from, const PaneState& to) {
    switch (operation) {
    case FileOperation::CopyFile:
    case FileOperation::MoveFile:
        return {filePath(from), filePath(to)};
    case FileOperation::CopyFolder:
    case FileOperation::MoveFolder:
        return {from.folder, to.folder};
    case FileOperation::DeleteFile:
        return {filePath(from), {}};
    case FileOperation::DeleteFolder:
        return {from.folder, {}};
    }
    return {};
}

platform::Result<void> performOperation(FileOperation operation, const OperationPaths& paths,
                                        platform::fs::Progress* progress) {
    // The window's text becomes the names' bytes here, once.
    const Path source(platform::pathToBytes(paths.source));
    // Empty for deletes, whose branches below do not use it.
    const Path destination(platform::pathToBytes(paths.destination));
    FileSystemObject fso(progress);
    switch (operation) {
    case FileOperation::CopyFile:
        // Copies ask for existing targets to be overwritten; the move calls below pass no such
        // choice.
        return fso.CopyFile(source, destination, Overwrite::Yes);
    case FileOperation::CopyFolder:
        return fso.CopyFolder(source, destination, Overwrite::Yes);
    case FileOperation::DeleteFile:
        // Deletes go through the trash calls, without force.
        return fso.TrashFile(source, Force::No);
    case FileOperation::DeleteFolder:
        return fso.TrashFolder(source, Force::No);
    case FileOperation::MoveFile:
        return fso.MoveFile(source, destination);
    case FileOperation::MoveFolder:
        return fso.MoveFolder(source, destination);
    }
    // Reached only by a value without a case, and it counts as success. A new operation therefore
    // needs its own case above, or it would be reported as done without any work.
    return {};
}

// The texts are also the keys by which translations are looked up, so changing even a space in one
// detaches its existing translations.
Message successMessage(FileOperation operation, const OperationPaths& paths) {
    using namespace platform::MsgBoxStyle;
    const QString& s = paths.source;
    const QString& d = paths.destination;
    switch (operation) {
    case FileOperation::CopyFile:
        return {Texts::tr("The File %1  Has Been successfully Copyed To  %2").arg(s, d),
                Information};
    case FileOperation::CopyFolder:
        return {Texts::tr("The Folder  %1Has Been successfully Copyed To %2").arg(s, d),
                OkOnly};
    case FileOperation::DeleteFile:
        return {Texts::tr("The File  %1Has Been successfully Deleted").arg(s),
                Information};
    case FileOperation::DeleteFolder:
        return {Texts::tr("The Folder %1  Has Been successfully Deleted").arg(s),
                Information};
    case FileOperation::MoveFile:
        return {Texts::tr("The File %1  Has Been successfully Moved To  %2").arg(s, d),
                Information};
    case FileOperation::MoveFolder:
        return {Texts::tr("The Folder %1  Has Been successfully Moved To  %2").arg(s, d),
                Information};
    }
    return {};
}

// A cancel comes in as an error like any other and is tested first. It gets a milder icon and no
// reason, while a real failure adds the error's text as a third paragraph.
Message failureMessage(FileOperation operation, const OperationPaths& paths, const platform::Error& error) {
    using namespace platform::MsgBoxStyle;
    if (error.isCancelled())
        return {Texts::tr("%1 was cancelled.\n\n%2")
                    .arg(operationName(operation), pathLines(operation, paths)),
                Exclamation};
    return {Texts::tr("%1 failed.\n\n%2\n\n%3")
                .arg(operationName(operation), pathLines(operation, paths), platform::errorText(error)),
            Critical};
}

// Holds only placeholders, so there is nothing here to translate; both parts arrive translated. A
// delete of "/a/x" gives "Deleting the file" with "/a/x" on the line below.
QString progressDescription(FileOperation operation, const OperationPaths& paths) {
    return QStringLiteral("%1\n%2").arg(operationName(operation), pathLines(operation, paths));
}

// Walks up one level at a time: if only "/a" exists, "/a/b/c" is tried first, then "/a/b", then
// "/a". Each round shortens the path, so the loop ends.
QString nearestExistingFolder(const QString& folder) {
    QString candidate = folder;
    for (;;) {
        struct stat info {};
        // stat follows symbolic links, so a link to a folder counts, while a plain file does not.
        // Any stat failure, a denied access included, moves the search one level up.
        if (::stat(platform::pathToBytes(candidate).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return candidate;
        const qsizetype slash = candidate.lastIndexOf(QLatin1Char('/'));
        // Position 0 means only the root is left above, and -1 that there is no slash at all, as
        // in an empty or relative path. Both end at the root.
        if (slash <= 0)
            return QStringLiteral("/");
        candidate.truncate(slash);
    }
}

} // namespace vostrel
