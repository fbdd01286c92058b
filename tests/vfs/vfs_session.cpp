/*
 * Runs a private desktop session for the network drive tests: an sshd and an FTP server on the
 * loopback address, and a session bus on which gvfsd and its backends start. SetUp keeps the text
 * that prepare() returns, where an empty one means ready and any other is the reason the session
 * cannot be used. The steps of prepare() are ordered, since later ones use the ports, files and
 * environment set by earlier ones. The sshd can be stopped and started again during a test,
 * because its port and configuration are kept. TearDown takes everything down, bus first and
 * folders last.
 */
#include "vfs_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vfs_testing {

namespace {

using namespace std::chrono_literals;

// Binding to port 0 lets the kernel pick a free port, and getsockname tells which. The socket is
// closed before returning so that the server can bind the port itself. The result is 0 when either
// call fails.
int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// A completed connection is the proof that the server listens; it is closed at once without a word
// sent.
bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

bool waitUntilAccepting(int port, QProcess& server) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        // A server that QProcess reports as ended, say over a bad configuration, ends the wait
        // early instead of using up the ten seconds.
        if (server.state() == QProcess::NotRunning)
            return false;
        if (accepts(port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// True only for a program that started, ended by itself within 20 seconds and returned 0. One that
// is still running then is killed when the QProcess is destroyed.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Without permissions given, the file keeps the mode it was created with. A short write counts as
// a failure.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        // Only names that are whole numbers are processes; entries such as "self" fail the
        // conversion and are passed over.
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open, so a missing file is no error.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one: "42 (a b) S 7 ..." leaves "S 7 ...", where field 0 is
        // the state and field 1 the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.push_back(pid);
    }
    return children;
}

// Asks the process to end, and kills it if it has not done so within five seconds. The pointer is
// null afterwards, so a second call does nothing.
void stop(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}

} // namespace

VfsSession& VfsSession::instance() {
    // A plain pointer has no destructor to run at exit, so gtest's deletion of the environment is
    // the only one. Being created on first use, it is ready even for a call made during another
    // file's static initialisation.
    static VfsSession* session = new VfsSession; // gtest owns it once registered
    return *session;
}

QString VfsSession::sftpLocation(const QString& folder, const QString& user) const {
    return QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(user).arg(m_sftpPort).arg(folder);
}

void VfsSession::SetUp() {
    m_unavailable = prepare();
}

// The requirements are checked before anything is created or started. A return half-way leaves the
// later members null or empty, which TearDown allows for.
QString VfsSession::prepare() {
    if (::geteuid() != 0)
        return QStringLiteral("the sftp server shuts its users in a folder (chroot), which needs root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("no /dev/fuse here");
    // gvfsd starts its backends by itself, so a missing one would otherwise show only later, as a
    // mount that fails.
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen", "/usr/bin/dbus-daemon",
                                "/usr/libexec/gvfsd", "/usr/libexec/gvfsd-fuse", "/usr/libexec/gvfsd-sftp",
                                "/usr/libexec/gvfsd-ftp", "/usr/libexec/gvfsd-archive", "/usr/bin/gio"}) {
        if (::access(program, X_OK) != 0)
            return QStringLiteral("%1 is missing (scripts/packages/vfs.txt lists the packages)")
                .arg(QString::fromLatin1(program));
    }
    if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}))
        return QStringLiteral("python3-pyftpdlib is missing (scripts/packages/vfs.txt)");

    m_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vostrel-vfs-XXXXXX"));
    if (!m_scratch->isValid())
        return QStringLiteral("no scratch folder");
    const QString s = m_scratch->path();
    // Not below the temporary folder: sshd demands the same strict ownership of every folder above
    // the chroot, and a world-writable parent would make it refuse.
    m_sftpRoot = std::make_unique<QTemporaryDir>(QStringLiteral("/run/vostrel-sftp-XXXXXX"));
    if (!m_sftpRoot->isValid())
        return QStringLiteral("cannot make the sftp server's folder in /run");
    QDir().mkpath(sftpRoot() + QStringLiteral("/data"));
    QDir().mkpath(ftpRoot());
    QDir().mkpath(s + QStringLiteral("/bin"));
    // The sshd's chroot must belong to root and be writable by no one else.
    QFile::setPermissions(sftpRoot(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    ::mkdir("/run/sshd", 0755); // sshd's privilege separation folder

    const QString keygen = QStringLiteral("/usr/bin/ssh-keygen");
    // One key identifies the server, one is offered by the client, and the public half of the
    // third becomes the only key accepted for "daemon".
    for (const char* key : {"/host_key", "/client_key", "/refused_key"}) {
        if (!run(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                          QString(), QStringLiteral("-f"), s + QLatin1String(key)}))
            return QStringLiteral("ssh-keygen failed");
    }
    QFile::copy(s + QStringLiteral("/client_key.pub"), s + QStringLiteral("/authorized_keys"));
    QFile::copy(s + QStringLiteral("/refused_key.pub"), s + QStringLiteral("/daemon_keys"));

    m_sftpPort = freeLoopbackPort();
    // The forced internal-sftp needs no programs inside the chroot. Passwords are off, so a
    // refused key ends in a refusal and not in a question. StrictModes is off because the key
    // files lie below a temporary folder, whose permissions sshd could reject. The Match block has
    // to stay last, since it reaches to the next Match or the end of the file.
    const QByteArray config = "Port " + QByteArray::number(m_sftpPort) +
                              "\nListenAddress 127.0.0.1\n"
                              "HostKey " + s.toLocal8Bit() + "/host_key\n"
                              "AuthorizedKeysFile " + s.toLocal8Bit() + "/authorized_keys\n"
                              "PidFile none\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                              "UsePAM no\nStrictModes no\nSubsystem sftp internal-sftp\n"
                              "ChrootDirectory " + sftpRoot().toLocal8Bit() + "\nForceCommand internal-sftp\n"
                              // The user "daemon" has a key of its own, which the client does not hold.
                              "Match User daemon\n  AuthorizedKeysFile " + s.toLocal8Bit() + "/daemon_keys\n";
    // The client's key and known hosts, for the ssh that gvfsd starts, found through PATH.
    const QByteArray clientConfig = "IdentityFile " + s.toLocal8Bit() +
                                    "/client_key\nIdentitiesOnly yes\nUserKnownHostsFile " + s.toLocal8Bit() +
                                    "/known_hosts\nGlobalKnownHostsFile /dev/null\nStrictHostKeyChecking accept-new\n"
                                    "BatchMode yes\nConnectTimeout 10\n";
    // The real ssh is named by its full path; a bare "ssh" would find this wrapper again through
    // PATH.
    const QByteArray wrapper = "#!/bin/sh\nexec /usr/bin/ssh -F " + s.toLocal8Bit() + "/ssh_config \"$@\"\n";
    if (!writeFile(s + QStringLiteral("/sshd_config"), config) ||
        !writeFile(s + QStringLiteral("/ssh_config"), clientConfig) ||
        !writeFile(s + QStringLiteral("/bin/ssh"), wrapper,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot write the servers' configuration");
    if (!startSftp())
        return QStringLiteral("sshd did not start");

    m_ftpPort = freeLoopbackPort();
    m_ftp = std::make_unique<QProcess>();
    m_ftp->setStandardOutputFile(QProcess::nullDevice());
    m_ftp->setStandardErrorFile(s + QStringLiteral("/ftp.log"));
    // The -w option lets the logged-in user write, which the upload test needs.
    m_ftp->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                             QString::number(m_ftpPort), QStringLiteral("-d"), ftpRoot(),
                                             QStringLiteral("-w")});
    if (!waitUntilAccepting(m_ftpPort, *m_ftp))
        return QStringLiteral("the FTP server did not start");

    // The bus and what it starts (gvfsd, its backends, gvfsd-fuse, ssh) take this environment.
    ::setenv("PATH", (s.toLocal8Bit() + "/bin:" + qgetenv("PATH")).constData(), 1);
    ::setenv("GVFS_REMOTE_VOLUME_MONITOR_IGNORE", "1", 1);
    m_bus = std::make_unique<QProcess>();
    // The daemons read the system's GSettings schemas (the FTP backend does), which the tests' sandbox
    // hides from the test program itself.
    QProcessEnvironment busEnvironment = QProcessEnvironment::systemEnvironment();
    // Set for the bus alone; the test program keeps its own value.
    busEnvironment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    m_bus->setProcessEnvironment(busEnvironment);
    m_bus->setStandardErrorFile(s + QStringLiteral("/session.log"));
    // Without --nofork the daemon would detach and stop() could not end it. The address goes to
    // standard output, so its arrival there also tells that the bus is up.
    m_bus->start(QStringLiteral("/usr/bin/dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:path=") + s + QStringLiteral("/bus")});
    if (!m_bus->waitForReadyRead(10000))
        return QStringLiteral("the session bus did not start");
    // Put into this process's environment next, so that the GIO used by the tests, and the gio
    // program run by unmountAll(), talk to this bus.
    const QByteArray address = m_bus->readLine().trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    // Set as the last step, so after an early return it is still empty and TearDown has nothing to
    // detach.
    m_fuseFolder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/gvfs");
    return {};
}

// Also used to bring the server back after stopSftp(): the same configuration file means the same
// port, so locations made earlier stay valid.
bool VfsSession::startSftp() {
    m_sshd = std::make_unique<QProcess>();
    m_sshd->setStandardOutputFile(QProcess::nullDevice());
    // Appending keeps the log of the earlier server when this is a restart.
    m_sshd->setStandardErrorFile(scratch() + QStringLiteral("/sshd.log"), QIODevice::Append);
    // The -D option keeps sshd in the foreground, so the process id that stopSftp() reads is the
    // listener's own.
    m_sshd->start(QStringLiteral("/usr/sbin/sshd"),
                  {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), scratch() + QStringLiteral("/sshd_config")});
    return waitUntilAccepting(m_sftpPort, *m_sshd);
}

void VfsSession::stopSftp() {
    if (!m_sshd)
        return;
    // The listener's children serve the open sessions; they go first, as with a machine switched off.
    const pid_t listener = pid_t(m_sshd->processId());
    // Ending the listener alone would leave open sessions running and a transfer would simply go
    // on. The grandchildren are looked up before their parent is killed, because orphans get a new
    // parent and could no longer be found this way.
    for (pid_t session : childrenOf(listener)) {
        for (pid_t grandchild : childrenOf(session))
            ::kill(grandchild, SIGKILL);
        ::kill(session, SIGKILL);
    }
    stop(m_sshd);
}

// The results are ignored, since having nothing mounted under a scheme is normal. Going by scheme
// covers the three kinds of drive the tests connect without knowing their ports or paths.
void VfsSession::unmountAll() {
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=sftp")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=ftp")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=archive")});
}

void VfsSession::emptyServers() {
    // On the sftp side only /data is replaced, not the chroot itself, whose owner and mode sshd
    // insists on. Both folders are made again at the same paths, because the running servers keep
    // serving those.
    for (const QString& folder : {sftpRoot() + QStringLiteral("/data"), ftpRoot()}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

void VfsSession::TearDown() {
    if (m_bus) {
        // Unmounting needs the bus alive, so it comes before the bus is stopped.
        unmountAll();
        stop(m_bus); // gvfsd and its backends leave with their bus
    }
    // Before anything removes the sandbox, so that no removal walks into a server through it.
    if (!m_fuseFolder.isEmpty())
        ::umount2(m_fuseFolder.toLocal8Bit().constData(), MNT_DETACH);
    stop(m_ftp);
    stopSftp();
    // The folders go last, once the servers that read their configuration and write their logs
    // there have ended.
    m_scratch.reset();
    m_sftpRoot.reset();
}

} // namespace vfs_testing
