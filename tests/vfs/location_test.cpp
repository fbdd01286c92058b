/*
 * Checks how text typed by a user becomes a location that can be mounted as a drive. Both tests
 * run a table of inputs through mountLocation: the first compares the location returned, the
 * second the reason given for a refusal. Server addresses are trimmed and their scheme put in
 * lower case, while an archive file is wrapped in an archive location.
 */
#include "platform/vfs/location.h"

#include "platform/bridge/error_text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MountLocation, MakesWhatTheUserTypedIntoALocationToMount) {
    // Escaping twice turns "/" into "%2F" and then "%252F". A space is already "%20" in the file
    // location, so it ends up as "%252520".
    const struct {
        const char* typed;
        const char* location;
    } rows[] = {
        {"sftp://ann@server/home/ann", "sftp://ann@server/home/ann"},
        {"  smb://nas/share ", "smb://nas/share"},
        {"SFTP://ann@server:2222/", "sftp://ann@server:2222/"},
        {"davs://dav.example.org/remote.php/files", "davs://dav.example.org/remote.php/files"},
        {"ftp://127.0.0.1:2121/", "ftp://127.0.0.1:2121/"},
        // An archive file becomes the archive location of its own file location, escaped whole twice.
        {"/home/ann/b.zip", "archive://file%253A%252F%252F%252Fhome%252Fann%252Fb.zip"},
        {"/home/ann/a b.TAR.GZ", "archive://file%253A%252F%252F%252Fhome%252Fann%252Fa%252520b.TAR.GZ"},
        {"file:///srv/old.tgz", "archive://file%253A%252F%252F%252Fsrv%252Fold.tgz"},
    };
    for (const auto& row : rows) {
        Result<QString> location = mountLocation(QString::fromUtf8(row.typed));
        ASSERT_TRUE(location.ok()) << row.typed << ": " << location.error().text();
        EXPECT_EQ(location.value().toStdString(), row.location) << row.typed;
    }
}

TEST(MountLocation, RefusesWhatCannotBeADriveNamingIt) {
    const struct {
        const char* typed;
        const char* reason;
    } rows[] = {
        {"", "no location was given"},
        {"/home/ann/notes.txt", "only an archive file"},
        {"file:///home/ann/notes.txt", "only an archive file"},
        {"http://example.org/", "\"http\" locations cannot be opened as a drive"},
        {"sftp:///home/ann", "the location names no server"},
        {"server and share", "this is not a location"},
    };
    for (const auto& row : rows) {
        Result<QString> location = mountLocation(QString::fromUtf8(row.typed));
        ASSERT_FALSE(location.ok()) << row.typed;
        const std::string text = location.error().text();
        // Finding the prefix at 0 means the message begins with it, quoting the input exactly as
        // typed; the reason may follow anywhere.
        EXPECT_EQ(text.rfind("Cannot connect to \"" + std::string(row.typed) + "\": ", 0), 0u) << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
    }
}
