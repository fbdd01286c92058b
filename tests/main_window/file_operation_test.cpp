/*
 * Checks the texts that go with the six file operations, with no window and no real file set up.
 * Hand-made pane states go into operationPaths, and ready-made path pairs go into successMessage
 * and failureMessage, so a wrong path and a wrong wording fail in separate tests. The expected
 * texts are whole literals, which makes one added or dropped space a failure.
 */
#include "app/main_window/file_operation.h"

#include <gtest/gtest.h>

using namespace vostrel;

namespace {

// The From pane in "/" with a file highlighted; the To pane on a folder with nothing highlighted.
const PaneState fromRoot{QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("a.txt")};
const PaneState toFolder{QStringLiteral("/srv/to"), QStringLiteral("/srv/to"), QString()};

} // namespace

// A file path is the folder, a slash and the file name with no tidying: "/" + "/" + "a.txt" gives
// "//a.txt", and the To pane's empty name leaves "/srv/to/". Folder operations take the folder as
// it stands, and a delete has an empty destination.
TEST(FileOperation, PathsAreJoinedByPlainConcatenation) {
    struct Row {
        FileOperation operation;
        const char* source;
        const char* destination;
    } rows[] = {
        {FileOperation::CopyFile, "//a.txt", "/srv/to/"}, {FileOperation::MoveFile, "//a.txt", "/srv/to/"},
        {FileOperation::DeleteFile, "//a.txt", ""},       {FileOperation::CopyFolder, "/", "/srv/to"},
        {FileOperation::MoveFolder, "/", "/srv/to"},      {FileOperation::DeleteFolder, "/", ""},
    };
    for (const Row& row : rows) {
        const OperationPaths paths = operationPaths(row.operation, fromRoot, toFolder);
        EXPECT_EQ(paths.source, QString::fromLatin1(row.source)) << static_cast<int>(row.operation);
        EXPECT_EQ(paths.destination, QString::fromLatin1(row.destination)) << static_cast<int>(row.operation);
    }

    // A file path comes from the file list, a folder path from the folder list, even when they differ.
    const PaneState apart{QStringLiteral("/home/ann/sub"), QStringLiteral("/home/ann"), QStringLiteral("b")};
    // The second field of PaneState supplies the folder here, giving "/home/ann" + "/" + "b". The
    // first field, "/home/ann/sub", is what a folder operation takes.
    EXPECT_EQ(operationPaths(FileOperation::DeleteFile, apart, toFolder).source,
              QStringLiteral("/home/ann/b"));
    EXPECT_EQ(operationPaths(FileOperation::DeleteFolder, apart, toFolder).source,
              QStringLiteral("/home/ann/sub"));
}

// The spaces around the paths differ from row to row, and the folder copy has style 0 where the
// other rows have 64, so no row can be derived from another.
TEST(FileOperation, SuccessMessagesLetterForLetter) {
    const OperationPaths file{QStringLiteral("//a.txt"), QStringLiteral("/srv/to/")};
    const OperationPaths folder{QStringLiteral("/home/ann/"), QStringLiteral("/srv/to")};
    struct Row {
        FileOperation operation;
        const OperationPaths& paths;
        const char* text;
        int style;
    } rows[] = {
        {FileOperation::CopyFile, file, "The File //a.txt  Has Been successfully Copyed To  /srv/to/", 64},
        {FileOperation::CopyFolder, folder, "The Folder  /home/ann/Has Been successfully Copyed To /srv/to",
         0},
        {FileOperation::DeleteFile, file, "The File  //a.txtHas Been successfully Deleted", 64},
        {FileOperation::DeleteFolder, folder, "The Folder /home/ann/  Has Been successfully Deleted", 64},
        {FileOperation::MoveFile, file, "The File //a.txt  Has Been successfully Moved To  /srv/to/", 64},
        {FileOperation::MoveFolder, folder, "The Folder /home/ann/  Has Been successfully Moved To  /srv/to",
         64},
    };
    for (const Row& row : rows) {
        const Message message = successMessage(row.operation, row.paths);
        EXPECT_EQ(message.text, QString::fromLatin1(row.text));
        EXPECT_EQ(message.style, row.style) << row.text;
    }
}

TEST(FileOperation, AFailureNamesTheOperationThePathsAndTheReasonAndACancelIsNoError) {
    const OperationPaths paths{QStringLiteral("/a/x.txt"), QStringLiteral("/b/")};
    const Message failed = failureMessage(FileOperation::MoveFile, paths,
                                          platform::Error(EEXIST, "File already exists"));
    EXPECT_EQ(failed.style, 16);
    EXPECT_EQ(failed.text,
              QStringLiteral("Moving the file failed.\n\nFrom: /a/x.txt\nTo: /b/\n\nFile already exists"));

    // A delete has no destination, so the bare source path stands in place of the From and To
    // lines.
    const Message deleteFailed =
        failureMessage(FileOperation::DeleteFolder, {QStringLiteral("/a"), {}},
                       platform::Error(ENOTEMPTY, "Directory not empty"));
    EXPECT_EQ(deleteFailed.text, QStringLiteral("Deleting the folder failed.\n\n/a\n\nDirectory not empty"));

    // A cancel leaves out the closing reason and takes style 48 instead of 16.
    const Message cancelled = failureMessage(FileOperation::CopyFolder, paths, platform::Error::cancelled());
    EXPECT_EQ(cancelled.style, 48);
    EXPECT_EQ(cancelled.text, QStringLiteral("Copying the folder was cancelled.\n\nFrom: /a/x.txt\nTo: /b/"));
}
