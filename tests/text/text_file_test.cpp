// Saving never destroys the old file: written in full beside it, renamed over it, keeping its
// permission bits; links are followed; failures name the file and the reason and leave it as it was.
#include "platform/text/rich_text_box.h"
#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

// Uses lstat, so a symbolic link reports itself and not its target. The result includes the file
// type, so callers mask it with 07777 for the permission bits; if the call fails it is 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

// Hidden and system entries are listed as well, so a leftover temporary file shows up even when
// its name begins with a dot.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A small tmpfs mounted over a folder for the test's life (root only; skipped elsewhere).
class SmallVolume {
public:
    SmallVolume(const QString& folder, unsigned long flags, const char* options) : m_folder(folder) {
        // Without root the mount is not even tried. That case and a failed mount both leave
        // mounted() false, which callers have to check before using the folder.
        m_mounted = ::geteuid() == 0 &&
                    ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options) == 0;
    }
    ~SmallVolume() {
        // Undoes only a mount made here. MNT_DETACH takes the volume out of the tree at once even
        // if something still has it open. Declared after its TempDir, the object is destroyed
        // first, so the folder is no longer a mount point when the directory goes away.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

TEST(TextFile, WritesTheTextInOnePieceWithNoLineEndAdded) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("new.txt"));
    ASSERT_TRUE(writeTextFile(path, u"two\r\nlines", TextEncoding::Utf8).ok());
    EXPECT_EQ(contentOf(path), QByteArray("two\r\nlines"));
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    // A new file gets the usual mode, as if plainly created: with a umask of 022 that is 0644.
    EXPECT_EQ(modeOf(path) & 07777, 0666 & ~umaskNow);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("new.txt")}) << "no temporary file left";
}

TEST(TextFile, EncodesAsTheBoxsEncodingWithoutLosingCharacters) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("out.txt"));
    ASSERT_TRUE(writeTextFile(path, QString::fromUtf8("café"), TextEncoding::Latin1).ok());
    // The "é" fits in Latin-1 and takes one byte.
    EXPECT_EQ(contentOf(path), QByteArray("caf\xe9"));
    ASSERT_TRUE(writeTextFile(path, QString::fromUtf8("café €"), TextEncoding::Latin1).ok());
    // One character that does not fit turns the whole text into UTF-8, so the "é" now takes two
    // bytes as well; the encodings are never mixed within a file.
    EXPECT_EQ(contentOf(path), QByteArray("caf\xc3\xa9 \xe2\x82\xac")) << "Latin-1 cannot hold the euro sign";
}

TEST(TextFile, ReplacingKeepsThePermissionBits) {
    TempDir dir;
    // Longer than what replaces it, so any remainder of the old content would show in the
    // comparison.
    const QString path = dir.createFile(QStringLiteral("old.txt"), "old content that is longer");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileReplacing(path, "new").ok());
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    // The rename puts a different file in place, so the old file's mode has to be carried over to
    // it or 0640 would be lost.
    EXPECT_EQ(modeOf(path) & 07777, 0640u);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("old.txt")});
}

TEST(TextFile, ASymbolicLinkIsFollowedAndStays) {
    TempDir dir;
    const QString target = dir.createFile(QStringLiteral("real/target.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QString relativeLink = dir.path(QStringLiteral("real/relative"));
    const QString chainedLink = dir.path(QStringLiteral("chained"));
    // The target of a relative link counts from the folder the link is in, so "target.txt" means
    // real/target.txt, whatever the current directory is.
    ASSERT_EQ(::symlink("target.txt", QFile::encodeName(relativeLink).constData()), 0);
    ASSERT_EQ(::symlink("real/relative", QFile::encodeName(chainedLink).constData()), 0);

    ASSERT_TRUE(writeFileReplacing(chainedLink, "through two links").ok());
    // Renaming over the link's own name would have turned it into a regular file; both links must
    // still be links afterwards, with the text in the file at the end of the chain.
    EXPECT_TRUE(S_ISLNK(modeOf(chainedLink)));
    EXPECT_TRUE(S_ISLNK(modeOf(relativeLink)));
    EXPECT_EQ(contentOf(target), QByteArray("through two links"));
    EXPECT_EQ(modeOf(target) & 07777, 0600u);

    const QString dangling = dir.path(QStringLiteral("dangling"));
    // The link points to a file that does not exist yet. Saving creates that file in real/ and
    // leaves the link alone.
    ASSERT_EQ(::symlink("real/created.txt", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(writeFileReplacing(dangling, "made").ok());
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    EXPECT_EQ(contentOf(dir.path(QStringLiteral("real/created.txt"))), QByteArray("made"));
}

TEST(TextFile, ALinkLoopFailsWithAReason) {
    TempDir dir;
    const QString loop = dir.path(QStringLiteral("loop"));
    // The link names itself, so following it never reaches a file; the save has to give up with
    // ELOOP instead of going round forever.
    ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);
    const Result<void> result = writeFileReplacing(loop, "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ELOOP);
}

TEST(TextFile, AReadOnlyFolderFailsAndKeepsTheOldFile) {
    TempDir dir;
    const QString folder = dir.createDir(QStringLiteral("locked"));
    QString path = dir.createFile(QStringLiteral("locked/keep.txt"), "precious");
    // Held by pointer because only root needs it, and because it has to be unmounted before the
    // end of the test.
    std::unique_ptr<SmallVolume> readOnly;
    if (::geteuid() == 0) {
        // Root writes into any folder whatever its mode, so make the folder a read-only volume.
        readOnly = std::make_unique<SmallVolume>(folder, MS_RDONLY, "size=64k");
        if (!readOnly->mounted())
            GTEST_SKIP() << "cannot mount a read-only volume here";
        // The mounted volume is empty and hides keep.txt, so root saves to a new name instead.
        path = folder + QStringLiteral("/new.txt");
    } else {
        // The file itself stays writable, but with no write permission on its folder nothing can
        // be created beside it or renamed over it.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    const Result<void> result = writeFileReplacing(path, "new text");
    ASSERT_FALSE(result.ok());
    // EACCES comes from the folder's mode, EROFS from the read-only volume.
    EXPECT_TRUE(result.error().code() == EACCES || result.error().code() == EROFS) << result.error().code();
    EXPECT_TRUE(platform::errorText(result.error()).contains(path)) << platform::errorText(result.error()).toStdString();
    EXPECT_TRUE(platform::errorText(result.error()).contains(QString::fromLocal8Bit(std::strerror(result.error().code()))));
    // The volume has to go first, since it covers the real folder and keep.txt could not be read
    // through it. For an ordinary user the pointer is empty and this does nothing.
    readOnly.reset();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(contentOf(dir.path(QStringLiteral("locked/keep.txt"))), QByteArray("precious"));
}

TEST(TextFile, AFullDiskFailsAndKeepsTheOldFile) {
    TempDir dir;
    const QString folder = dir.createDir(QStringLiteral("small"));
    SmallVolume volume(folder, 0, "size=4m");
    if (!volume.mounted())
        GTEST_SKIP() << "needs root to mount a small volume";
    const QString path = folder + QStringLiteral("/keep.txt");
    ASSERT_TRUE(writeFileReplacing(path, "precious").ok());
    // A document of several chunks, so that the write that fails is one made while the next is encoded.
    RichTextBox box;
    box.setText(QString(12 * 1024 * 1024, QLatin1Char('x')));
    // Two ways into the same guarantee: bytes handed over in one piece, and a document saved by
    // the box. Both are larger than the 4 MiB volume, so neither can succeed.
    const std::function<Result<void>()> saves[] = {
        [&] { return writeFileReplacing(path, QByteArray(8 * 1024 * 1024, 'x')); },
        [&] { return box.SaveFile(path); },
    };
    // Both run on the same volume, one after the other, so the second also starts from a folder
    // that holds just the old file.
    for (const auto& save : saves) {
        const Result<void> result = save();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), ENOSPC);
        EXPECT_TRUE(platform::errorText(result.error()).contains(path));
        EXPECT_EQ(contentOf(path), QByteArray("precious"));
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("keep.txt")})
            << "the partial copy is removed";
    }
}

TEST(TextFile, AFileSizeLimitFailsAndKeepsTheOldFile) {
    TempDir dir;
    const QString path = dir.createFile(QStringLiteral("keep.txt"), "precious");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process, which would take the whole test program with it.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
    struct rlimit small = saved;
    // Only the soft limit is lowered, to 64 KiB against a file of 1 MiB. The hard limit stays as
    // it was, so the old value can be restored without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<void> result = writeFileReplacing(path, QByteArray(1024 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Checked only after the limit and the handler are back: both apply to the whole process, and
    // a failing ASSERT returns from the test at once.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), EFBIG);
    EXPECT_EQ(contentOf(path), QByteArray("precious"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("keep.txt")});
}

TEST(TextFile, NoFileNameOrAFolderIsAnError) {
    TempDir dir;
    // An empty name and a missing parent folder both give ENOENT, as missing folders are not
    // created; an existing folder gives EISDIR.
    EXPECT_EQ(writeFileReplacing(QString(), "x").error().code(), ENOENT);
    EXPECT_EQ(writeFileReplacing(dir.path(), "x").error().code(), EISDIR);
    EXPECT_EQ(writeFileReplacing(dir.path(QStringLiteral("no/such/folder/f.txt")), "x").error().code(),
              ENOENT);
}

} // namespace
