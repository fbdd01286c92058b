// The editor's files: only regular files are read or written over, and a save keeps a file's other
// names and its owner by writing into the file itself, restoring it when the write fails part-way.
#include "platform/bridge/error_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/fs/file_system_object.h"
#include "platform/text/document_file.h"
#include "platform/text/kept_backup.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/text_file.h"

#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstring>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

// Uses lstat, so a symbolic link is described itself and not what it points to. The tests compare
// inode, mode, owner and link count before and after a save to tell a file written into from one
// replaced.
struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Hidden and System are needed: Qt leaves dot files out without the first, and pipes, sockets and
// broken links out without the second, so a leftover copy or a special node would go unseen. The
// list comes sorted by name, which lets tests compare it with a literal list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A file of two names, "<name>" and "<name>.alias", holding `content`.
QString makeLinkedFile(const TempDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.createFile(name, content);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + QStringLiteral(".alias")).constData()),
              0);
    return path;
}

// No one opens the pipe for writing, so a plain blocking open for reading would wait for good.
QString makeFifo(const TempDir& dir) {
    const QString path = dir.path(QStringLiteral("pipe"));
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QString makeSocket(const TempDir& dir) {
    const QString path = dir.path(QStringLiteral("sock"));
    // Binding is what makes the node in the folder; it stays there after the descriptor is closed,
    // as a socket nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(path).constData());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

// Each case would trap a plain open-and-read loader in its own way: the pipe blocks on open, the
// socket cannot be opened as a file, and the device never reaches an end. The refusal therefore
// has to rest on the kind of node, which the message must name along with the path.
TEST(EditorFiles, LoadingRefusesWhatIsNoRegularFileAtOnceAndKeepsTheText) {
    TempDir dir;
    const struct {
        const char* name;
        QString path;
        const char* said;
    } cases[] = {
        {"a named pipe nobody writes", makeFifo(dir), "a named pipe"},
        {"a socket", makeSocket(dir), "a socket"},
        {"an endless device", QStringLiteral("/dev/zero"), "a device"},
    };
    for (const auto& c : cases) {
        RichTextBox box;
        // Text put in before the load shows that a refused load does not empty the box first.
        box.setText(QStringLiteral("keep me"));
        QElapsedTimer timer;
        timer.start();
        const Result<void> loaded = box.LoadFile(c.path);
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name << ": refused, not waited on";
        const QString message = errorText(loaded.error());
        EXPECT_TRUE(message.contains(c.path) && message.contains(QLatin1String(c.said))) << message.toStdString();
        EXPECT_EQ(box.Text(), QStringLiteral("keep me")) << c.name;
    }
}

// A large file is read in ranges side by side: every byte lands in its place, the bytes read are
// reported as the read goes on, and a cancel stops it before the end.
TEST(EditorFiles, ALargeReadReportsItsProgressAndStopsOnCancel) {
    struct Watch final : fs::Progress {
        // The ranges are read side by side, so reports may come from several threads at once, and
        // the vector must not grow under two of them. The cancel flag needs no lock, as it is set
        // before the read begins and not changed afterwards.
        std::mutex lock;
        std::vector<std::uint64_t> reported;
        bool cancel = false;
        void advanced(std::uint64_t bytesDone, std::uint64_t) override {
            const std::lock_guard held(lock);
            reported.push_back(bytesDone);
        }
        bool cancelRequested() const override { return cancel; }
    };
    TempDir dir;
    QByteArray bytes(72 << 20, '\0'); // nine parts of 8 MiB, each byte telling where it stands
    // The letters shift by one extra step every 4093 bytes: byte 4092 is 'k' and byte 4093 is 'm',
    // not 'l'. Parts swapped with a neighbour are noticed too, since bytes 8 MiB apart are 15 or
    // 16 letters apart and never equal.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + (i / 4093 + i) % 26);
    const QString path = dir.createFile(QStringLiteral("big.txt"), bytes);

    // The same read runs without a watcher and with one, so a null progress must be accepted. The
    // casts give both elements one type, which the braced list needs.
    for (fs::Progress* watch : {static_cast<fs::Progress*>(nullptr), static_cast<fs::Progress*>(new Watch)}) {
        const std::unique_ptr<fs::Progress> owned(watch);
        const Result<FileContent> whole = readRegularFile(path, watch);
        ASSERT_TRUE(whole.ok());
        ASSERT_EQ(whole.value().size, std::size_t(bytes.size()));
        EXPECT_EQ(std::memcmp(whole.value().bytes.get(), bytes.constData(), whole.value().size), 0);
        // The downcast holds because the one non-null pointer in the list is a Watch; null stays
        // null and skips the checks.
        if (auto* watched = static_cast<Watch*>(watch)) {
            // At least one report for each of the nine parts.
            EXPECT_GE(watched->reported.size(), 9u);
            // The largest report is compared, not the last, since reports from parts read side by
            // side need not arrive in rising order.
            EXPECT_EQ(*std::max_element(watched->reported.begin(), watched->reported.end()),
                      std::uint64_t(bytes.size()));
        }
    }

    Watch cancelled;
    // Set before the read starts, so the outcome does not depend on timing.
    cancelled.cancel = true;
    const Result<FileContent> stopped = readRegularFile(path, &cancelled);
    ASSERT_FALSE(stopped.ok());
    // A cancel has to be told apart from a failed read, so that a caller need not show it as an
    // error.
    EXPECT_TRUE(stopped.error().isCancelled());
    EXPECT_LT(*std::max_element(cancelled.reported.begin(), cancelled.reported.end()), std::uint64_t(bytes.size()));
}

// Above the share read whole into memory, a file is read on demand; a save over it, by a rename or
// into the file itself (a second name), copies its unchanged stretches and leaves the box reading the
// file as saved, with its undo history.
// Just over the size read whole into memory: such a file is read on demand.
QByteArray largeText() {
    QByteArray bytes;
    for (int i = 0; bytes.size() <= qsizetype(kWholeInMemoryBytes); ++i)
        bytes += "line " + QByteArray::number(i) + (i % 5 == 0 ? " caf\xc3\xa9\n" : "\n");
    bytes += "the end";
    return bytes;
}

// Runs the same load, edit, save and undo for a file of one name and for a file of two. What
// differs is how the file is written, seen in its inode; the text, the folder and the undo must
// come out alike.
TEST(EditorFiles, ALargeFileIsReadOnDemandAndSavedOverWhole) {
    const QByteArray bytes = largeText();
    for (const bool secondName : {false, true}) {
        TempDir dir;
        const QString path = dir.createFile(QStringLiteral("large.txt"), bytes);
        if (secondName) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(dir.path(QStringLiteral("other.txt"))).constData()), 0);
        }
        // A rename puts a new inode under the path, while writing into the file keeps the old one.
        const ino_t inode = statOf(path).st_ino;
        RichTextBox box;
        ASSERT_TRUE(box.LoadFile(path).ok());
        // Guards the test itself: were the text held in memory, the checks below would pass
        // without touching the on-demand path.
        ASSERT_TRUE(box.model().original()->onDemand());
        const std::uint64_t lastLine = box.model().lineCount() - 1;
        EXPECT_TRUE(box.model().text(box.model().lineStart(lastLine), box.model().length()) == u"the end");
        // The caret is at the start after loading, so this inserts in front of everything and
        // moves all the old content 6 bytes further on in the saved file.
        box.setSelText(QStringLiteral("typed "));
        ASSERT_TRUE(box.SaveFile(path).ok()) << secondName;
        EXPECT_EQ(contentOf(path), "typed " + bytes) << secondName;
        EXPECT_EQ(statOf(path).st_ino == inode, secondName) << "into itself only for a file of two names";
        EXPECT_EQ(entriesOf(dir.path()).size(), secondName ? 2 : 1) << "no copy of the old content left";
        // The save itself must not look like a change made by another program, or the next save
        // would ask needlessly.
        EXPECT_EQ(box.model().original()->change(), text::FileChange::None);
        box.handleEditMessage(EM_UNDO);
        // The undo must give back the loaded text although the file on disk now begins with the
        // typed words: the unchanged text has to be found at its new place, 6 bytes later.
        EXPECT_EQ(box.Text().toUtf8(), bytes) << secondName;
        EXPECT_TRUE(box.model().text(box.model().lineStart(lastLine), box.model().length()) == u"the end");
    }
}

// Another program changes the file read on demand: a save over it asks first, and writes nothing unless
// told to; once what was loaded may be gone, nothing is written at all.
TEST(EditorFiles, ASaveOverAFileChangedUnderneathAsksAndWritesNothingUnasked) {
    const QByteArray bytes = largeText();
    // An append leaves the loaded bytes where they were, and a rename leaves the old inode
    // readable for whoever holds it open, so in both cases a save can still be offered. Truncating
    // destroys loaded bytes, so there is nothing to ask.
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
        bool asked;
    } cases[] = {
        {"appended",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("\nappended");
         },
         true},
        {"replaced",
         [](const QString& path) {
             // Written beside the file and renamed over it, so the path leads to another inode
             // while the loaded one keeps its content. Writing into the path itself would destroy
             // the loaded bytes instead.
             const QString other = path + QStringLiteral(".new");
             QFile file(other);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("another file");
             file.close();
             ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {"truncated", [](const QString& path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 100), 0); },
         false},
    };
    for (const auto& c : cases) {
        for (const MsgBoxResult answer : {MsgBoxResult::No, MsgBoxResult::Yes}) {
            // Without a question the answer plays no part, so the case runs once, with No.
            if (!c.asked && answer == MsgBoxResult::Yes)
                continue;
            TempDir dir;
            const QString path = dir.createFile(QStringLiteral("large.txt"), bytes);
            RichTextBox box;
            ASSERT_TRUE(box.LoadFile(path).ok());
            ASSERT_TRUE(box.model().original()->onDemand());
            // An unsaved edit made before the change, so that the save has both new text and
            // stretches to copy from the original.
            box.setSelText(QStringLiteral("typed "));
            c.change(path);
            // A fatal assertion inside the lambda returns from the lambda alone; this stops the
            // test when the change was not made.
            ASSERT_FALSE(HasFatalFailure()) << c.name;
            // Read after the change and before the save: a refused save must leave the other
            // program's content, not the content loaded.
            const QByteArray changed = contentOf(path);

            testing_support::ScriptedResponder responder;
            responder.always<MessageBoxRequest>(answer);
            const Result<void> saved = box.SaveFile(path);
            const auto asked = responder.asked<MessageBoxRequest>();
            // Fatal, because the front of this list is read below.
            ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << c.name;
            if (answer == MsgBoxResult::Yes) {
                EXPECT_TRUE(saved.ok()) << c.name;
                // Yes writes the box's text over the other program's work: the appended line, or
                // the whole replacement file, is gone.
                EXPECT_EQ(contentOf(path), "typed " + bytes) << c.name << ": the text as it was loaded";
            } else {
                ASSERT_FALSE(saved.ok()) << c.name;
                EXPECT_EQ(contentOf(path), changed) << c.name << ": nothing written";
                EXPECT_EQ(entriesOf(dir.path()).size(), 1) << c.name << ": no copy left behind";
                if (c.asked)
                    EXPECT_TRUE(asked.front().prompt.contains(QStringLiteral("large.txt"))) << c.name;
                else
                    EXPECT_TRUE(errorText(saved.error()).contains(QStringLiteral("rewrote or shortened"))) << c.name;
            }
        }
    }
}

TEST(EditorFiles, SavingOntoANodeThatIsNoRegularFileIsRefusedAndTheNodeStays) {
    TempDir dir;
    RichTextBox box;
    box.setText(QStringLiteral("text"));
    for (const QString& path : {makeFifo(dir), makeSocket(dir)}) {
        // The mode holds the node's type as well as its permissions, so an equal mode afterwards
        // shows that no regular file took its place.
        const mode_t before = statOf(path).st_mode;
        const Result<void> saved = box.SaveFile(path);
        ASSERT_FALSE(saved.ok()) << path.toStdString();
        EXPECT_TRUE(errorText(saved.error()).contains(QStringLiteral("not a regular file")));
        EXPECT_EQ(statOf(path).st_mode, before);
    }
    // Through a link to one, too.
    const QString link = dir.path(QStringLiteral("link"));
    // The target is relative and is resolved from the link's own folder, where the pipe was made
    // above.
    ASSERT_EQ(::symlink("pipe", QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(box.SaveFile(link).ok());
    EXPECT_TRUE(S_ISFIFO(statOf(dir.path(QStringLiteral("pipe"))).st_mode));
    // The link is still listed next to both nodes, and no temporary file was left by the refused
    // saves.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("link"), QStringLiteral("pipe"), QStringLiteral("sock")}));
}

TEST(EditorFiles, SavingAFileOfTwoNamesWritesIntoItSoBothNamesSeeIt) {
    TempDir dir;
    // The old content is longer on purpose: writing into a file without shortening it would leave
    // the old tail after "new".
    const QString path = dir.createFile(QStringLiteral("one.txt"), "old content, longer than the new");
    const QString other = dir.path(QStringLiteral("two.txt"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(path).st_ino;
    RichTextBox box;
    box.setText(QStringLiteral("new"));
    ASSERT_TRUE(box.SaveFile(path).ok());
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    EXPECT_EQ(contentOf(other), QByteArray("new"));
    // Same inode and still two links: the second name was not cut loose, as it would be by
    // renaming a new file over the first.
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}))
        << "the copy of the old content is gone";
}

TEST(EditorFiles, SavingAnotherUsersFileThatWeMayWriteKeepsItsOwner) {
    // Only root may give a file away, so other users skip the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const QString path = dir.createFile(QStringLiteral("theirs.txt"), "old");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
    // Writable by everyone, so the file can be written into although it belongs to someone else.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const ino_t inode = statOf(path).st_ino;
    RichTextBox box;
    box.setText(QStringLiteral("new text"));
    ASSERT_TRUE(box.SaveFile(path).ok());
    EXPECT_EQ(contentOf(path), QByteArray("new text"));
    // A new file renamed into place would belong to the saving user, here root with id 0, and have
    // another inode.
    EXPECT_EQ(statOf(path).st_uid, 4242u);
    EXPECT_EQ(statOf(path).st_ino, inode);
}

TEST(EditorFiles, AWriteIntoTheFileThatFailsPartWayPutsTheOldContentBack) {
    TempDir dir;
    const QString path = dir.createFile(QStringLiteral("keep.txt"), "precious");
    const QString other = dir.path(QStringLiteral("alias.txt"));
    // The second name makes the save write into the file, the one way in which a failure can leave
    // it half written.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    RichTextBox box;
    // 1 MiB of text against the 64 KiB limit set below: the save fails after part of it is
    // written, while the 8 old bytes fit under the limit and can be put back.
    box.setText(QString(1024 * 1024, QLatin1Char('x')));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
    // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the soft
    // limit again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<void> result = box.SaveFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler belong to the whole process, so both are put back before the first
    // assertion that could leave the test early.
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(result.ok());
    // The error is that of the failed write; a restore that succeeds does not replace it.
    EXPECT_EQ(result.error().code(), EFBIG);
    EXPECT_TRUE(errorText(result.error()).contains(path)) << errorText(result.error()).toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("precious")) << errorText(result.error()).toStdString();
    EXPECT_EQ(contentOf(other), QByteArray("precious"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("alias.txt"), QStringLiteral("keep.txt")}));
}

// A save killed while it writes into the file leaves the old content whole under a visible name, which
// the next start of the editor reports.
TEST(EditorFiles, ASaveKilledWhileWritingIntoTheFileLeavesTheOldContentInAVisibleBackup) {
    TempDir dir;
    const QByteArray old(300 * 1024, 'o');
    const QString path = makeLinkedFile(dir, QStringLiteral("notes.txt"), old);
    // The save runs in a child process, since SIGKILL cannot be caught and ends the process with
    // no cleanup, as a real kill would. The child leaves through _exit if it gets that far, so it
    // never goes on to run the parent's checks.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)writeFileReplacing(path, [](const WriteBytes& write) {
            (void)write(QByteArray(100 * 1024, 'n'));
            ::raise(SIGKILL); // part of the new content is in the file
            // Not reached; it gives the lambda the result type a writer must return.
            return Result<void>();
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ended by a signal and not by _exit, so the save did get as far as writing.
    ASSERT_TRUE(WIFSIGNALED(status));

    const QString backup = path + QStringLiteral("~");
    EXPECT_EQ(contentOf(backup), old);
    EXPECT_EQ(keptBackupsOf(path), QStringList{backup});
    EXPECT_EQ(keptBackupsOf(path + QStringLiteral(".alias")), QStringList{})
        << "the backup is named after the name that was saved";
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("notes.txt.alias"), QStringLiteral("notes.txt~")}));

    // The next save that completes leaves the earlier backup alone: it may be the only whole old text.
    ASSERT_TRUE(writeFileReplacing(path, "new").ok());
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    EXPECT_EQ(contentOf(backup), old);
    EXPECT_EQ(keptBackupsOf(path), QStringList{backup});
}

// When the write fails and putting the old content back fails too, the backup stays, under a name that
// nothing else had (the user's own "name~" is left as it is), and the message names it.
TEST(EditorFiles, WhenTheWriteAndTheRestoreBothFailTheBackupStaysAndIsNamed) {
    TempDir dir;
    // Two names again, so that the save writes into the file and needs a backup to restore from.
    const QString path = makeLinkedFile(dir, QStringLiteral("keep.txt"), "precious old text");
    // Takes the first backup name, so the save has to move on to the numbered form,
    // "keep.txt.~1~".
    const QString usersOwn = dir.createFile(QStringLiteral("keep.txt~"), "the user's own backup");

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit is lowered inside the callback and not before the call: the backup must already be
    // whole by then, as the check of its content below shows.
    const Result<void> result = writeFileReplacing(path, [&](const WriteBytes& write) -> Result<void> {
        TRY_VOID(write("partly"));
        struct rlimit none = saved;
        none.rlim_cur = 1; // from here on no write reaches the file, the restore's neither
        ::setrlimit(RLIMIT_FSIZE, &none);
        // The failure comes from making the text, not from writing it, yet the file already holds
        // "partly" and has to be restored all the same.
        return Error(EIO, "the text could not be made");
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(result.ok());
    const QString kept = path + QStringLiteral(".~1~");
    // The first error stays in front and the sentence about the backup is added to it, so the user
    // learns both the cause and where the old text is.
    EXPECT_EQ(errorText(result.error()),
              QStringLiteral("the text could not be made Its old content is kept in \"%1\".").arg(kept));
    EXPECT_EQ(contentOf(kept), QByteArray("precious old text"));
    EXPECT_EQ(contentOf(usersOwn), QByteArray("the user's own backup"));
    EXPECT_EQ(keptBackupsOf(path), QStringList{kept}) << "only ours is reported";
}

// A read-only file is not saved over, whether it is replaced or written into.
TEST(EditorFiles, AReadOnlyFileIsRefusedWithAMessageNamingIt) {
    TempDir dir;
    const QString single = dir.createFile(QStringLiteral("single.txt"), "old");
    // One file for each way of saving: the single name would be replaced, the linked one written
    // into.
    const QString linked = makeLinkedFile(dir, QStringLiteral("linked.txt"), "old");
    const QStringList before = entriesOf(dir.path());
    for (const QString& path : {single, linked}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        // The word struct is needed, because the function stat hides the type of the same name.
        const struct stat was = statOf(path);
        const Result<void> result = writeFileReplacing(path, "new");
        ASSERT_FALSE(result.ok()) << path.toStdString();
        // A rename over a read-only file needs write permission on the folder alone, so the system
        // would let the replacement through; the save has to look at the file's own mode.
        EXPECT_EQ(result.error().code(), EACCES);
        EXPECT_EQ(errorText(result.error()), QStringLiteral("Cannot save \"%1\": the file is read-only.").arg(path));
        EXPECT_EQ(contentOf(path), QByteArray("old"));
        EXPECT_EQ(statOf(path).st_ino, was.st_ino);
        // An unchanged link count shows that the linked file was not separated from its alias.
        EXPECT_EQ(statOf(path).st_nlink, was.st_nlink);
    }
    EXPECT_EQ(entriesOf(dir.path()), before);
}

// Backup names stay within a name's 255 bytes without splitting a character.
TEST(EditorFiles, BackupNamesFitTheNameLimit) {
    const std::string euro = "\xe2\x82\xac";
    std::string longName;
    while (longName.size() + euro.size() <= 255)
        longName += euro; // 85 characters, 255 bytes
    // Number 0 gives a plain "~", any other number ".~N~". With "~" 254 bytes are left for the
    // name, which hold 84 whole characters, 252 bytes. With ".~12~" 250 are left, which hold 83,
    // 249 bytes; cutting at exactly 250 would split a character.
    const struct {
        std::string name;
        int number;
        std::string expected;
    } cases[] = {
        {"a.txt", 0, "a.txt~"},
        {"a.txt", 3, "a.txt.~3~"},
        {longName, 0, longName.substr(0, 252) + "~"},
        {longName, 12, longName.substr(0, 249) + ".~12~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backupName(c.name, c.number), c.expected) << c.name << ' ' << c.number;
        EXPECT_LE(backupName(c.name, c.number).size(), 255u);
    }
}

} // namespace

