/*
 * Checks readFolder against real directories, including links, a pipe and names that are not valid
 * UTF-8. One call returns either the files or the folders of a directory as sorted names, or an
 * error that carries the errno value and names the path. childPath joins a returned name to its
 * folder, and pathToBytes turns the result back into the bytes that system calls take.
 */
#include "platform/forms/folder_reader.h"
#include "platform/bridge/error_text.h"

#include "platform/bridge/path_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using testing_support::TempDir;

namespace {

std::vector<QString> names(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* n : list)
        out.push_back(QString::fromUtf8(n));
    return out;
}

} // namespace

TEST(FolderReader, SplitsFilesFromFoldersHidesDotNamesAndSortsForReading) {
    TempDir dir;
    dir.createFile(QStringLiteral("b.txt"));
    dir.createFile(QStringLiteral("A.txt"));
    dir.createFile(QStringLiteral("a.txt"));
    dir.createFile(QStringLiteral(".hidden"));
    dir.createFile(QStringLiteral("Zebra"));
    dir.createDir(QStringLiteral("sub"));
    dir.createDir(QStringLiteral("Another"));
    dir.createDir(QStringLiteral(".git"));
    // A relative link target is resolved from the folder that holds the link, so "sub" and "b.txt"
    // name the entries made above.
    ASSERT_EQ(::symlink("sub", dir.bytes(QStringLiteral("link-to-folder")).c_str()), 0);
    ASSERT_EQ(::symlink("b.txt", dir.bytes(QStringLiteral("link-to-file")).c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.bytes(QStringLiteral("dangling")).c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.bytes(QStringLiteral("pipe")).c_str(), 0600), 0);

    auto files = readFolder(dir.path(), EntryKind::Files);
    ASSERT_TRUE(files.ok());
    // Whatever does not lead to a folder counts as a file, even a pipe or a link to nothing. Case
    // matters only between otherwise equal names: "A.txt" precedes "a.txt", yet "Zebra" comes
    // last.
    EXPECT_EQ(files.value(), names({"A.txt", "a.txt", "b.txt", "dangling", "link-to-file", "pipe", "Zebra"}));

    auto folders = readFolder(dir.path(), EntryKind::Folders);
    ASSERT_TRUE(folders.ok());
    // A link to a folder is listed among the folders, under the link's own name.
    EXPECT_EQ(folders.value(), names({"Another", "link-to-folder", "sub"}));
}

TEST(FolderReader, ListsNamesThatAreNotUtf8SoThatTheyFindTheSameFileAgain) {
    TempDir dir;
    const std::string raw = dir.bytes() + "/caf\xe9-\xff.txt"; // Latin-1 bytes, not UTF-8
    const int fd = ::open(raw.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    auto files = readFolder(dir.path(), EntryKind::Files);
    ASSERT_TRUE(files.ok());
    ASSERT_EQ(files.value().size(), 1u);
    const QString name = files.value().front();
    // The decoded name must keep enough to restore each original byte; a replacement character for
    // 0xE9 or 0xFF would lead to another path.
    EXPECT_EQ(pathToBytes(childPath(dir.path(), name)), raw);
    EXPECT_EQ(::unlink(pathToBytes(childPath(dir.path(), name)).c_str()), 0);
}

TEST(FolderReader, AFolderThatCannotBeOpenedIsAnErrorNamingIt) {
    TempDir dir;
    const QString missing = dir.path(QStringLiteral("gone"));
    auto files = readFolder(missing, EntryKind::Files);
    ASSERT_FALSE(files.ok());
    EXPECT_EQ(files.error().code(), ENOENT);
    EXPECT_TRUE(platform::errorText(files.error()).contains(missing)) << platform::errorText(files.error()).toStdString();

    // The path exists but is a plain file, so the error is ENOTDIR and not ENOENT.
    auto notAFolder = readFolder(dir.createFile(QStringLiteral("plain")), EntryKind::Folders);
    ASSERT_FALSE(notAFolder.ok());
    EXPECT_EQ(notAFolder.error().code(), ENOTDIR);
}

TEST(FolderReader, ChildPathAddsOneSeparator) {
    EXPECT_EQ(childPath(QStringLiteral("/"), QStringLiteral("etc")), QStringLiteral("/etc"));
    EXPECT_EQ(childPath(QStringLiteral("/home"), QStringLiteral("ann")), QStringLiteral("/home/ann"));
}
