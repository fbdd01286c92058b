// Network drives against the servers of the tests' own session (vfs_session.h): connecting from the
// drive list, the list following mounts, the file system object's operations through the FUSE folder,
// and each failure a user can meet told clearly with nothing lost.

#include "vfs_session.h"

#include "../fs/call_log.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/folder_list.h"
#include "platform/fs/file_system_object.h"
#include "platform/vfs/gio_transfer.h"
#include "platform/vfs/mount_questions.h"
#include "platform/vfs/network_mounts.h"
#include "platform/vfs/network_transfer_route.h"
#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

#include <unistd.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::ScriptedResponder;
using testing_support::TempDir;
using vfs_testing::VfsSession;

namespace {

// The variable exists for its initialiser: registering during static initialisation puts the
// environment in place before the test run starts. gtest then calls its SetUp before the first
// test and its TearDown after the last, and takes ownership of the pointer.
[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(&VfsSession::instance());

// The same object that was registered above, so tests see the ports and folders that its SetUp
// chose.
VfsSession& session() {
    return VfsSession::instance();
}

// Polls instead of blocking, because the news of mounts arrives as events and only a running event
// loop delivers it. The condition is tried before the clock, so one that already holds returns at
// once. Time is checked only between tries, so a slow condition can overrun the limit.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // Handles what is pending, for at most about 20 ms; the sleep after it keeps an idle wait
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The fixed seed gives the same content in every run, so a failure can be repeated. The buffer
// starts uninitialised and is filled in whole 32-bit words, so `size` must be a multiple of four;
// the callers pass whole mebibytes.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Every file, link and folder below `root` by relative path, with a file's content and modification
// time, a link's target, a folder's "<dir>".
std::map<QString, QByteArray> treeOf(const QString& root) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t length = ::readlink(pathToBytes(path).c_str(), target, sizeof target);
            tree[relative] = "<link> " + QByteArray(target, int(std::max<ssize_t>(length, 0)));
        } else if (info.isDir()) {
            tree[relative] = "<dir>";
        } else {
            tree[relative] = QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha256).toHex() +
                             " @" + QByteArray::number(info.lastModified().toSecsSinceEpoch());
        }
    }
    return tree;
}

// The flushes (fsync, fdatasync, syncfs) this process makes while `call` runs.
int flushesDuring(const std::function<void()>& call) {
    callLogStart();
    call();
    callLogStop();
    int flushes = 0;
    for (std::size_t i = 0; i < callLogCount(); ++i)
        flushes += std::string(callLogEntry(i)).find("sync") != std::string::npos;
    return flushes;
}

// Hidden names are included, so a partial copy under a dot name is found too. A folder that does
// not exist also gives an empty list.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

fs::Path fsPath(const QString& path) {
    return fs::Path(pathToBytes(path));
}

// Progress that records what was reported and can act at the first report past `after` bytes.
class ActingProgress final : public fs::Progress {
public:
    // Run by advanced() in the middle of the transfer, on whatever thread reports the progress.
    std::function<bool()> act = [] { return false; }; // true: ask to stop
    std::uint64_t after = 0;

    // The totals are overwritten, not added up, so a report has to carry the running total for the
    // whole operation. The comparison is strict: with `after` at 8388608, a report of exactly that
    // many bytes does nothing and the next larger one acts.
    void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) override {
        bytes = bytesDone;
        items = itemsDone;
        if (!acted && bytesDone > after) {
            // Set before the call and never reset, so `act` runs at most once, however many
            // reports follow.
            acted = true;
            stop = act();
        }
    }
    // Nothing is interrupted from here: the transfer has to ask, and once `act` has returned true
    // the answer stays yes.
    bool cancelRequested() const override { return stop; }

    std::uint64_t bytes = 0;
    std::uint64_t items = 0;
    bool acted = false;
    bool stop = false;
};

// A way to copy or move one file: through the FUSE folder, or by the desktop's own transfer.
using Transfer = std::function<Result<void>(const fs::Path&, const fs::Path&, fs::Progress*)>;

// gtest makes a new object for each test, so the responder and the local folder start fresh. The
// servers and mounts belong to the whole run, which is why TearDown has to put them back.
class NetworkDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_VFS_SESSION();
        // An error told during a test is answered at once instead of waiting for a person, and the
        // responder's record of it is what told() reads.
        responder.on<MessageBoxRequest>([](const MessageBoxRequest&) { return MsgBoxResult::Ok; });
    }
    void TearDown() override {
        // gtest runs TearDown even after SetUp has skipped the test, and then there is no session
        // to put back.
        if (!session().unavailable().isEmpty())
            return;
        // The mounts go before the folders are emptied, so the files do not vanish underneath a
        // drive that is still connected.
        session().unmountAll();
        session().emptyServers();
        // The next test connects the same servers again: let the desktop's news of the unmounts arrive.
        EXPECT_TRUE(waitFor([] { return networkMounts().empty(); }));
    }

    // Connects `location` as the user does, from the list's Ctrl+L; true when the list chose a new drive.
    bool connect(DriveList& drives, const QString& location) {
        // The location is captured by copy because the handler stays with the responder after this
        // call returns.
        responder.on<InputBoxRequest>([location](const InputBoxRequest&) { return location; });
        QSignalSpy changes(&drives, &DriveList::Change);
        // Counted beforehand, because a test may have been asked for a location already; only the
        // one new question matters.
        const std::size_t asked = responder.asked<InputBoxRequest>().size();
        drives.show();
        // Keyboard focus takes effect only in an active window, so the activation is awaited
        // before the list is focused and the key sent.
        drives.activateWindow();
        if (!QTest::qWaitForWindowActive(&drives, 5000))
            ADD_FAILURE() << "the drive list's window did not become active";
        drives.setFocus();
        QTest::keyClick(&drives, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(responder.asked<InputBoxRequest>().size(), asked + 1) << "Ctrl+L asks for a location";
        // There is no wait here: the change must have been signalled by the time the key press
        // returns. No change and a repeated change both give false.
        return changes.count() == 1;
    }

    void expectCancelledAndCutOffLoseNothing(const Transfer& copy, const Transfer& move,
                                             std::uint64_t cutAfter);

    // The prompts in the order they were shown, so a test can check both how many errors were told
    // and what they said.
    std::vector<QString> told() const {
        std::vector<QString> prompts;
        for (const MessageBoxRequest& request : responder.asked<MessageBoxRequest>())
            prompts.push_back(request.prompt);
        return prompts;
    }
    // One prompt per line, for the message of a failed assertion.
    std::string toldText() const {
        std::string text;
        for (const QString& prompt : told())
            text += prompt.toStdString() + "\n";
        return text;
    }

    ScriptedResponder responder;
    TempDir local;
};

TEST_F(NetworkDriveTest, AConnectedServerIsChosenOpensItsFolderAndEveryListFollowsItsMountAndDisconnection) {
    DriveList drives;
    DriveList other;
    // Taken before anything is connected; both lists must be back on this drive at the end.
    const QString localDrive = drives.drive();
    ASSERT_TRUE(connect(drives, session().sftpLocation(QStringLiteral("/data")))) << toldText();
    EXPECT_TRUE(told().empty());
    ASSERT_EQ(responder.asked<InputBoxRequest>().size(), 1u);
    EXPECT_TRUE(
        responder.asked<InputBoxRequest>()[0].prompt.contains(QStringLiteral("sftp://user@server/folder")));

    const QString drive = drives.drive();
    EXPECT_NE(drive, localDrive);
    // The port is picked anew for each run, so only the fixed part of the mount's name is matched.
    EXPECT_TRUE(drive.contains(QStringLiteral("/gvfs/sftp:host=127.0.0.1"))) << drive.toStdString();
    EXPECT_EQ(drives.currentText(), QStringLiteral("root on 127.0.0.1"));
    FolderList folders;
    ASSERT_TRUE(folders.openDrive(drive).ok());
    // The drive is the root of the mount, yet opening it lands in the folder named in the typed
    // location, here /data.
    EXPECT_EQ(folders.path(), drive + QStringLiteral("/data"));

    // The other list learns of the mount from the desktop, and of its end when the drive is
    // disconnected from its own list, which then goes back to the volume of the current folder.
    EXPECT_TRUE(waitFor([&] { return other.findData(drive) >= 0; }));
    // Learning of the new drive must not move the other list's own choice.
    EXPECT_EQ(other.drive(), localDrive);
    // A spy made only now counts the disconnection alone, not the change that connecting caused.
    QSignalSpy changes(&drives, &DriveList::Change);
    drives.disconnectDrive();
    // The list's own choice must have moved by the time disconnectDrive() returns, while the
    // entries are awaited below because they vanish only when the desktop reports the unmount.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(drives.drive(), localDrive);
    EXPECT_TRUE(waitFor([&] { return other.findData(drive) < 0; }));
    EXPECT_TRUE(waitFor([&] { return drives.findData(drive) < 0; }));
    EXPECT_TRUE(told().empty());
}

// Both ways a tree can go: by the desktop's transfer, as the file system object sends it, and through
// the FUSE folder, as it goes where that transfer does not apply.
TEST_F(NetworkDriveTest, ATreeGoesToTheServerAndBackByteForByteAndFilesMoveAndFoldersGoThere) {
    DriveList drives;
    ASSERT_TRUE(connect(drives, session().sftpLocation(QStringLiteral("/data"))));
    const QString remote = drives.drive() + QStringLiteral("/data");
    const QString onDisk = session().sftpRoot() + QStringLiteral("/data");

    local.createFile(QStringLiteral("tree/a.txt"), "first");
    local.createFile(QStringLiteral("tree/sub/b.bin"), randomBytes(3 << 20));
    local.createFile(QStringLiteral("tree/sub/deeper/naïve é.txt"), "accents");
    local.createFile(QStringLiteral("tree/sub/empty.txt"));
    local.createDir(QStringLiteral("tree/empty folder"));
    const QString link = local.path(QStringLiteral("tree/sub/to a"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../a.txt"), link));

    for (const fs::Route route : {fs::Route::Installed, fs::Route::MountFolder}) {
        SCOPED_TRACE(route == fs::Route::Installed ? "by the transfer route" : "through the FUSE folder");
        // The FUSE folder cannot make a link on an sftp server (it answers EIO); the transfer copies it
        // as a link.
        if (route == fs::Route::MountFolder) {
            ASSERT_TRUE(QFile::remove(link));
        }
        const auto tree = treeOf(local.path(QStringLiteral("tree")));
        ActingProgress there;
        Result<void> copied = fs::FileSystemObject(&there, route)
                                  .CopyFolder(fsPath(local.path(QStringLiteral("tree"))), fsPath(remote),
                                              fs::Overwrite::No);
        ASSERT_TRUE(copied.ok()) << copied.error().text();
        EXPECT_EQ(treeOf(onDisk + QStringLiteral("/tree")), tree) << "what the server holds";
        EXPECT_EQ(there.bytes, std::uint64_t((3 << 20) + 5 + 7));
        EXPECT_EQ(namesIn(onDisk), QStringList{QStringLiteral("tree")}) << "nothing left under another name";

        const QString back = local.createDir(QStringLiteral("back"));
        ActingProgress here;
        copied = fs::FileSystemObject(&here, route)
                     .CopyFolder(fsPath(remote + QStringLiteral("/tree")), fsPath(back), fs::Overwrite::No);
        ASSERT_TRUE(copied.ok()) << copied.error().text();
        EXPECT_EQ(treeOf(back + QStringLiteral("/tree")), tree);
        EXPECT_EQ(here.bytes, there.bytes);
        EXPECT_EQ(here.items, there.items);

        ASSERT_TRUE(
            fs::FileSystemObject().DeleteFolder(fsPath(remote + QStringLiteral("/tree")), fs::Force::No).ok());
        EXPECT_FALSE(QFileInfo::exists(onDisk + QStringLiteral("/tree")));
        ASSERT_TRUE(QDir(back).removeRecursively());
    }

    const QString moving = local.createFile(QStringLiteral("moving.txt"), "moved across");
    ASSERT_TRUE(fs::FileSystemObject().MoveFile(fsPath(moving), fsPath(remote + QStringLiteral("/"))).ok());
    EXPECT_FALSE(QFileInfo::exists(moving));
    EXPECT_EQ(contentOf(onDisk + QStringLiteral("/moving.txt")), QByteArray("moved across"));

    const QString movingFolder = local.createFile(QStringLiteral("folder/inside.txt"), "in a folder");
    ASSERT_TRUE(
        fs::FileSystemObject().MoveFolder(fsPath(local.path(QStringLiteral("folder"))), fsPath(remote)).ok());
    EXPECT_FALSE(QFileInfo::exists(local.path(QStringLiteral("folder"))));
    EXPECT_EQ(contentOf(onDisk + QStringLiteral("/folder/inside.txt")), QByteArray("in a folder"));

    ASSERT_TRUE(
        fs::FileSystemObject().DeleteFolder(fsPath(remote + QStringLiteral("/folder")), fs::Force::No).ok());
    EXPECT_FALSE(QFileInfo::exists(onDisk + QStringLiteral("/folder")));
    EXPECT_TRUE(QFileInfo::exists(onDisk + QStringLiteral("/moving.txt")));
}

// Each failure to connect is told once, naming what the user typed and why, and the list stays where it was.
TEST_F(NetworkDriveTest, AFailedConnectionIsToldWithTheLocationAndTheReason) {
    const struct {
        QString location;
        const char* reason;
    } rows[] = {
        {session().sftpLocation(QStringLiteral("/data"), QStringLiteral("daemon")), "Permission denied"},
        {session().sftpLocation(QStringLiteral("/no/such/folder")),
         "the server has no folder \"/no/such/folder\""},
        {QStringLiteral("sftp://root@127.0.0.1:%1/").arg(1), ""},
        {QStringLiteral("http://127.0.0.1/"), "\"http\" locations cannot be opened as a drive"},
    };
    for (const auto& row : rows) {
        // Drops the requests of the previous row, so that the count below sees this row's prompt
        // alone.
        responder.clear();
        // Should a server ask for a password, the question gets no answer, so no row can connect
        // by way of credentials.
        responder.on<MountPasswordRequest>([](const MountPasswordRequest&) { return std::nullopt; });
        DriveList drives;
        const QString before = drives.drive();
        EXPECT_FALSE(connect(drives, row.location)) << row.location.toStdString();
        const auto prompts = told();
        ASSERT_EQ(prompts.size(), 1u) << row.location.toStdString();
        const QString prefix = QStringLiteral("Cannot connect to \"%1\": ").arg(row.location);
        EXPECT_TRUE(prompts[0].startsWith(prefix)) << prompts[0].toStdString();
        // At least four characters must follow the prefix, so a message that ends after the colon
        // fails.
        EXPECT_GT(prompts[0].size(), prefix.size() + 3) << prompts[0].toStdString();
        EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(row.reason))) << prompts[0].toStdString();
        EXPECT_EQ(drives.drive(), before);
    }
    // None of the failed attempts may have left anything on the server.
    EXPECT_TRUE(QDir(session().sftpRoot() + QStringLiteral("/data")).isEmpty());
}

// The FTP server takes anonymous users: the server's question is put to the user, who answers it.
TEST_F(NetworkDriveTest, AServersQuestionIsAskedAndItsAnswerUsed) {
    // The return type must be the optional, hence the explicit wrapping: an empty one is how the
    // test of failed connections declines the same question.
    responder.on<MountPasswordRequest>([](const MountPasswordRequest&) {
        MountCredentials anonymous;
        anonymous.anonymous = true;
        return std::optional<MountCredentials>(anonymous);
    });
    DriveList drives;
    const QString location = QStringLiteral("ftp://127.0.0.1:%1/").arg(session().ftpPort());
    ASSERT_TRUE(connect(drives, location)) << toldText();
    const auto asked = responder.asked<MountPasswordRequest>();
    // Asked exactly once: a second question would mean that the first answer had not been
    // accepted.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].location, location);
    EXPECT_EQ(asked[0].offerAnonymous, Asked::Yes);

    const QString file = local.createFile(QStringLiteral("up.txt"), "over ftp");
    ASSERT_TRUE(fs::FileSystemObject()
                    .CopyFile(fsPath(file), fsPath(drives.drive() + QStringLiteral("/")), fs::Overwrite::No)
                    .ok());
    // The drive's root is the folder the FTP server hands out, so the file appears directly in it.
    EXPECT_EQ(contentOf(session().ftpRoot() + QStringLiteral("/up.txt")), QByteArray("over ftp"));
}

// An archive opens as a drive named by its file; its files read as they are, and what cannot be done
// there (it is read-only) fails with the reason and changes nothing.
TEST_F(NetworkDriveTest, AnArchiveOpensAsADriveOfItsFiles) {
    // The archive is built by Python's zipfile, so reading it does not depend on code of this
    // program.
    const QString zip = local.path(QStringLiteral("files.zip"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('docs/read me.txt', 'from the archive')\n"),
                  zip});
    // The exit code means something only once the process has finished, so the wait comes first.
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0);
    const QByteArray before = contentOf(zip);

    DriveList drives;
    // A plain file path is typed here, not a location with a scheme.
    ASSERT_TRUE(connect(drives, zip)) << toldText();
    EXPECT_EQ(drives.currentText(), QStringLiteral("files.zip"));
    const QString inside = drives.drive() + QStringLiteral("/docs/read me.txt");
    EXPECT_EQ(contentOf(inside), QByteArray("from the archive"));

    const QString copied = local.createDir(QStringLiteral("out"));
    Result<void> out = fs::FileSystemObject().CopyFile(fsPath(inside), fsPath(copied + QStringLiteral("/")),
                                                       fs::Overwrite::No);
    ASSERT_TRUE(out.ok()) << out.error().text();
    EXPECT_EQ(contentOf(copied + QStringLiteral("/read me.txt")), QByteArray("from the archive"));
    // Even with force the deletion must fail, and the error must name the path inside the drive as
    // it was given.
    Result<void> deleted = fs::FileSystemObject().DeleteFile(fsPath(inside), fs::Force::Yes);
    ASSERT_FALSE(deleted.ok());
    EXPECT_NE(deleted.error().text().find(pathToBytes(inside)), std::string::npos) << deleted.error().text();
    // The archive is compared byte for byte with its state before it was opened, so any rewriting
    // of it would show.
    EXPECT_EQ(contentOf(zip), before);
}

} // namespace

namespace {

// A single file between a network drive and another volume goes by the desktop's own transfer, under
// the rules of the file system object's CopyFile and MoveFile.
TEST_F(NetworkDriveTest, ASingleFileGoesByTheDesktopsTransferUnderTheCopyAndMoveRules) {
    DriveList drives;
    ASSERT_TRUE(connect(drives, session().sftpLocation(QStringLiteral("/data"))));
    const QString remote = drives.drive() + QStringLiteral("/data/");
    const QString onDisk = session().sftpRoot() + QStringLiteral("/data/");
    const QString file = local.createFile(QStringLiteral("file.bin"), randomBytes(3 << 20));
    const QString other = local.createFile(QStringLiteral("other/file.bin"), "other content");

    const struct {
        QString source, destination;
        bool byGio;
    } routes[] = {{file, remote, true},
                  {remote + QStringLiteral("file.bin"), local.path(), true},
                  {remote + QStringLiteral("a"), remote + QStringLiteral("b"), false},
                  {file, local.path(QStringLiteral("other/")), false}};
    for (const auto& route : routes)
        for (const fs::Transfer transfer : {fs::Transfer::CopyFile, fs::Transfer::MoveFile})
            EXPECT_EQ(networkTransferRoute().takes(transfer, fsPath(route.source), fsPath(route.destination)),
                      route.byGio)
                << route.source.toStdString() << " to " << route.destination.toStdString();

    ActingProgress progress;
    ASSERT_TRUE(copyFileByGio(fsPath(file), fsPath(remote), fs::Overwrite::No, &progress).ok());
    EXPECT_EQ(contentOf(onDisk + QStringLiteral("file.bin")), contentOf(file));
    EXPECT_EQ(progress.bytes, std::uint64_t(3 << 20));
    EXPECT_EQ(namesIn(onDisk), QStringList{QStringLiteral("file.bin")}) << "nothing left under another name";

    // An existing file: kept without overwrite, and when read-only; replaced otherwise.
    Result<void> kept = copyFileByGio(fsPath(other), fsPath(remote), fs::Overwrite::No, nullptr);
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().text(),
              "Cannot copy \"" + pathToBytes(other) + "\" to \"" + pathToBytes(remote) + "\": File exists");
    ASSERT_TRUE(QFile::setPermissions(onDisk + QStringLiteral("file.bin"), QFile::ReadOwner));
    EXPECT_FALSE(copyFileByGio(fsPath(other), fsPath(remote), fs::Overwrite::Yes, nullptr).ok());
    EXPECT_EQ(contentOf(onDisk + QStringLiteral("file.bin")), contentOf(file));
    ASSERT_TRUE(
        QFile::setPermissions(onDisk + QStringLiteral("file.bin"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(copyFileByGio(fsPath(other), fsPath(remote), fs::Overwrite::Yes, nullptr).ok());
    EXPECT_EQ(contentOf(onDisk + QStringLiteral("file.bin")), QByteArray("other content"));

    // A move never replaces; across, its source goes once the copy is complete, either way.
    EXPECT_FALSE(moveFileByGio(fsPath(other), fsPath(remote), nullptr).ok());
    EXPECT_TRUE(QFileInfo::exists(other));
    ASSERT_TRUE(moveFileByGio(fsPath(file), fsPath(remote + QStringLiteral("moved.bin")), nullptr).ok());
    EXPECT_FALSE(QFileInfo::exists(file));
    // Onto the local disk a move's copy is flushed, file and folder, before its source goes.
    const QString back = local.createDir(QStringLiteral("back"));
    EXPECT_GE(flushesDuring([&] {
                  ASSERT_TRUE(moveFileByGio(fsPath(remote + QStringLiteral("moved.bin")), fsPath(back), nullptr).ok());
              }),
              2);
    EXPECT_FALSE(QFileInfo::exists(onDisk + QStringLiteral("moved.bin")));
    EXPECT_EQ(contentOf(back + QStringLiteral("/moved.bin")).size(), 3 << 20);
    EXPECT_EQ(namesIn(onDisk), QStringList{QStringLiteral("file.bin")});
}

// A large copy cancelled part-way, and a move whose server goes away part-way after `cutAfter` bytes:
// the first is cancelled, the second a failure that names the file, the paths and the reason; in both
// the source is whole and the server holds nothing under the copy's name (nor anything else, after the
// cancel).
void NetworkDriveTest::expectCancelledAndCutOffLoseNothing(const Transfer& copy, const Transfer& move,
                                                           std::uint64_t cutAfter) {
    DriveList drives;
    ASSERT_TRUE(connect(drives, session().sftpLocation(QStringLiteral("/data"))));
    const QString remote = drives.drive() + QStringLiteral("/data/");
    const QString onDisk = session().sftpRoot() + QStringLiteral("/data/");
    // 40 MiB leaves most of the transfer still to do when either interruption strikes; the callers
    // cut at 4 and 8 MiB.
    const QByteArray content = randomBytes(40 << 20);
    const QString big = local.createFile(QStringLiteral("big.bin"), content);

    ActingProgress cancelling;
    // `after` stays 0, so the first report of any bytes asks for the stop.
    cancelling.act = [] { return true; };
    Result<void> cancelled = copy(fsPath(big), fsPath(remote), &cancelling);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isCancelled()) << cancelled.error().text();
    // The whole folder is listed, so a partial file under a temporary name counts as a leftover
    // too.
    EXPECT_TRUE(namesIn(onDisk).isEmpty()) << namesIn(onDisk).join(u' ').toStdString();

    ActingProgress cutting;
    cutting.after = cutAfter;
    // The server is killed from inside the progress report, while the move is running. Returning
    // false keeps this from being a cancel, so the error must come from the lost connection.
    cutting.act = [] {
        session().stopSftp();
        return false;
    };
    Result<void> cut = move(fsPath(big), fsPath(remote), &cutting);
    // Restarted before any check, because a failing ASSERT returns from this function and would
    // leave the later tests without their server.
    const bool restarted = session().startSftp();
    // Shows that the cut really happened: a move that ended before `cutAfter` bytes would prove
    // nothing below.
    ASSERT_TRUE(cutting.acted);
    ASSERT_FALSE(cut.ok());
    EXPECT_FALSE(cut.error().isCancelled());
    const std::string text = cut.error().text();
    const std::string prefix =
        "Cannot move \"" + pathToBytes(big) + "\" to \"" + pathToBytes(remote) + "\": ";
    // Searching backwards from position 0 can match only at the start, so this requires the text
    // to begin with the prefix.
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size()) << "a reason after the paths: " << text;
    // The source is compared in full, since a move that deletes too early or truncates would lose
    // the user's only copy.
    EXPECT_EQ(contentOf(big), content);
    EXPECT_FALSE(QFileInfo::exists(onDisk + QStringLiteral("big.bin")));
    EXPECT_TRUE(restarted);
}

TEST_F(NetworkDriveTest, ALargeCopyCancelledOrCutOffThroughTheFuseFolderLosesNothing) {
    expectCancelledAndCutOffLoseNothing(
        [](const fs::Path& from, const fs::Path& to, fs::Progress* progress) {
            return fs::FileSystemObject(progress, fs::Route::MountFolder).CopyFile(from, to, fs::Overwrite::No);
        },
        [](const fs::Path& from, const fs::Path& to, fs::Progress* progress) {
            return fs::FileSystemObject(progress, fs::Route::MountFolder).MoveFile(from, to);
        },
        8 << 20);
}

// The same checks for the desktop's own transfer, with the server cut after 4 of the 40 MiB.
TEST_F(NetworkDriveTest, ATransferCancelledOrCutOffLeavesTheSourceWholeAndNothingThere) {
    expectCancelledAndCutOffLoseNothing(
        [](const fs::Path& from, const fs::Path& to, fs::Progress* progress) {
            return copyFileByGio(from, to, fs::Overwrite::No, progress);
        },
        [](const fs::Path& from, const fs::Path& to, fs::Progress* progress) {
            return moveFileByGio(from, to, progress);
        },
        4 << 20);
}

// A tree going by the desktop's transfer, cancelled and then cut off by its server going away: the
// first leaves nothing on the server, the second a failure that names the paths, and the half-written
// copy (under its temporary name, which the gone server kept) is removed once the server is back.
TEST_F(NetworkDriveTest, ATreeCancelledOrCutOffLeavesNothingOnceTheServerIsBack) {
    const QString location = session().sftpLocation(QStringLiteral("/data"));
    DriveList drives;
    ASSERT_TRUE(connect(drives, location));
    const QString remote = drives.drive() + QStringLiteral("/data/");
    const QString onDisk = session().sftpRoot() + QStringLiteral("/data/");
    const QByteArray chunk = randomBytes(256 << 10);
    for (int i = 0; i < 64; ++i)
        local.createFile(QStringLiteral("tree/%1/f%2.bin").arg(i % 4).arg(i), chunk);
    const QString tree = local.path(QStringLiteral("tree"));
    const auto before = treeOf(tree);

    ActingProgress cancelling;
    cancelling.after = 1 << 20;
    cancelling.act = [] { return true; };
    Result<void> cancelled = fs::FileSystemObject(&cancelling).CopyFolder(fsPath(tree), fsPath(remote), fs::Overwrite::No);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isCancelled()) << cancelled.error().text();
    EXPECT_TRUE(namesIn(onDisk).isEmpty()) << namesIn(onDisk).join(u' ').toStdString();

    ActingProgress cutting;
    cutting.after = 2 << 20;
    cutting.act = [] {
        session().stopSftp();
        return false;
    };
    Result<void> cut = fs::FileSystemObject(&cutting).CopyFolder(fsPath(tree), fsPath(remote), fs::Overwrite::No);
    ASSERT_TRUE(session().startSftp());
    ASSERT_TRUE(cutting.acted);
    ASSERT_FALSE(cut.ok());
    EXPECT_FALSE(cut.error().isCancelled());
    const std::string prefix = "Cannot copy \"" + pathToBytes(tree) + "\" to \"" + pathToBytes(remote) + "\": ";
    EXPECT_EQ(cut.error().text().rfind(prefix, 0), 0u) << cut.error().text();
    EXPECT_EQ(treeOf(tree), before);
    EXPECT_FALSE(QFileInfo::exists(onDisk + QStringLiteral("tree")));

    // The user connects again and copies something there: what the cut left is gone.
    EXPECT_TRUE(waitFor([] { return networkMounts().empty(); }));
    DriveList again;
    ASSERT_TRUE(connect(again, location)) << toldText();
    const QString file = local.createFile(QStringLiteral("after.txt"), "after");
    ASSERT_TRUE(fs::FileSystemObject().CopyFile(fsPath(file), fsPath(again.drive() + QStringLiteral("/data/")),
                                                fs::Overwrite::No).ok());
    EXPECT_EQ(namesIn(onDisk), QStringList{QStringLiteral("after.txt")});
}

// The share servers that take a password: a refused password is told with the location and the
// server's reason, the right one connects, and a tree goes there and back byte for byte.
TEST_F(NetworkDriveTest, ATreeGoesToSmbAndWebDavSharesAndBackAndARefusedPasswordIsTold) {
    local.createFile(QStringLiteral("tree/a.txt"), "first");
    local.createFile(QStringLiteral("tree/sub/b.bin"), randomBytes(1 << 20));
    local.createFile(QStringLiteral("tree/sub/deeper/naïve é.txt"), "accents");
    local.createDir(QStringLiteral("tree/empty folder"));
    const QString tree = local.path(QStringLiteral("tree"));
    // Content only: neither server keeps a file's time to the second as copied, and neither holds links.
    const auto contentOf = [](const QString& root) {
        std::map<QString, QByteArray> content;
        for (const auto& [path, entry] : treeOf(root))
            content[path] = entry.left(entry.indexOf(" @"));
        return content;
    };
    const auto expected = contentOf(tree);

    const struct {
        const char* name;
        const VfsSession::ShareServer& server;
    } servers[] = {{"smb", session().smb()}, {"WebDAV", session().dav()}};
    QStringList skipped;
    for (const auto& row : servers) {
        SCOPED_TRACE(row.name);
        const VfsSession::ShareServer& server = row.server;
        if (!server.unavailable.isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QLatin1String(row.name), server.unavailable);
            continue;
        }
        responder.clear();
        responder.on<MessageBoxRequest>([](const MessageBoxRequest&) { return MsgBoxResult::Ok; });
        int asked = 0;
        QString password = QStringLiteral("not the password");
        responder.on<MountPasswordRequest>([&](const MountPasswordRequest& request) {
            ++asked;
            // The question comes back with the reason (smb says no more than that), or the server's
            // refusal is told once the user gives up (WebDAV).
            EXPECT_EQ(request.message.startsWith(QStringLiteral("The server did not accept the login.")), asked > 1)
                << request.message.toStdString();
            if (asked > 3) // a user who was refused three times gives up
                return std::optional<MountCredentials>();
            MountCredentials answer;
            answer.user = server.user;
            answer.domain = request.domain;
            answer.password = password;
            return std::optional<MountCredentials>(answer);
        });
        DriveList refused;
        const QString before = refused.drive();
        EXPECT_FALSE(connect(refused, server.location));
        EXPECT_EQ(refused.drive(), before);
        EXPECT_GE(asked, 1);
        EXPECT_EQ(asked, 4);
        const auto prompts = told();
        ASSERT_LE(prompts.size(), 1u);
        for (const QString& prompt : prompts)
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("Cannot connect to \"%1\": ").arg(server.location)))
                << prompt.toStdString();

        responder.clear();
        responder.on<MessageBoxRequest>([](const MessageBoxRequest&) { return MsgBoxResult::Ok; });
        password = server.password;
        asked = 0;
        responder.on<MountPasswordRequest>([&](const MountPasswordRequest& request) {
            ++asked;
            MountCredentials answer;
            answer.user = server.user;
            answer.domain = request.domain;
            answer.password = password;
            return std::optional<MountCredentials>(answer);
        });
        DriveList drives;
        ASSERT_TRUE(connect(drives, server.location)) << toldText();
        EXPECT_EQ(asked, 1);
        ActingProgress there;
        Result<void> copied =
            fs::FileSystemObject(&there).CopyFolder(fsPath(tree), fsPath(drives.drive() + QStringLiteral("/")),
                                                    fs::Overwrite::No);
        ASSERT_TRUE(copied.ok()) << copied.error().text();
        EXPECT_EQ(contentOf(server.root + QStringLiteral("/tree")), expected);
        EXPECT_EQ(there.bytes, std::uint64_t((1 << 20) + 5 + 7));
        EXPECT_EQ(namesIn(server.root), QStringList{QStringLiteral("tree")});

        const QString back = local.createDir(QStringLiteral("back"));
        copied = fs::FileSystemObject().CopyFolder(fsPath(drives.drive() + QStringLiteral("/tree")), fsPath(back),
                                                   fs::Overwrite::No);
        ASSERT_TRUE(copied.ok()) << copied.error().text();
        EXPECT_EQ(contentOf(back + QStringLiteral("/tree")), expected);
        ASSERT_TRUE(QDir(back).removeRecursively());
        session().unmountAll();
        EXPECT_TRUE(waitFor([] { return networkMounts().empty(); }));
    }
    if (skipped.size() == int(std::size(servers)))
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
    for (const QString& reason : skipped)
        std::printf("[  NOTE    ] left out: %s\n", reason.toUtf8().constData());
}

} // namespace
