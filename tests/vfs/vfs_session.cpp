/*
 * Runs real sftp, FTP, SMB and WebDAV servers on loopback, plus a session bus that starts gvfs, as
 * one environment shared by a gtest run. SetUp stores what prepare returns: an empty string when
 * everything is up, otherwise the reason it stopped. prepare makes temporary folders, writes keys
 * and configurations, starts each server and waits for its port, then points this process's own
 * environment at the new bus. SMB and WebDAV keep a reason of their own, so their absence leaves
 * the rest usable. TearDown goes the other way: mounts, bus, servers, then folders.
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
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vfs_testing {

namespace {

using namespace std::chrono_literals;

// Port 0 in the zeroed address makes the kernel pick an unused port, which getsockname then reads
// back. The socket is closed before returning, because the server has to bind the same number
// itself. Returns 0 if binding fails, which includes a socket that could not be made.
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

// Tells whether something listens on the port by connecting and hanging up at once, without
// speaking any protocol. On loopback a port with no listener refuses immediately, so the blocking
// connect costs a polling caller next to nothing.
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

// Polls every 20 ms for at most ten seconds. The servers give no common signal of being ready, so
// an accepted connection stands for it. A process already reported as not running ends the wait
// early with false.
bool waitUntilAccepting(int port, QProcess& server) {
    // The steady clock keeps the limit at ten seconds even if the system time is changed
    // meanwhile.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        if (server.state() == QProcess::NotRunning)
            return false;
        if (accepts(port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// True only when the program started, ended by itself within 20 seconds and returned 0. A program
// still running after that is killed when `process` is destroyed on return.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Writes the whole content, replacing an existing file. Empty permissions mean "leave the default
// ones", so only callers that need a special mode, such as an executable script, pass any.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    // A process that is not running has no id (0), and "the children of 0" would be the machine's init.
    if (parent <= 0)
        return children;
    // Entries such as "sys" or "net" fail the conversion to a number and are skipped; the numeric
    // ones are process ids.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        // A process can end between the listing and this open, so a file that does not open is
        // passed over and is no error.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The second field is the program name in parentheses and may itself hold spaces or
        // parentheses, so the split starts after the last ')'. For "812 (a) b) S 640 812" the rest
        // is "S 640 812", which makes fields[0] the state "S" and fields[1] the parent 640.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.push_back(pid);
    }
    return children;
}

// Asks politely with SIGTERM first, so that a server can clean up, and uses SIGKILL after five
// seconds. A null pointer is accepted and the pointer is null afterwards, so calling it twice, or
// for a server that was never started, does nothing.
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

// Removes what `folder` holds, keeping the folder itself (and so its owner).
void emptyFolder(const QString& folder) {
    // QDir leaves out dot files unless Hidden is given, and broken links, sockets and pipes unless
    // System is given. Without these flags such leftovers would stay for the next test.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                                             QDir::System)) {
        // isDir follows links, so a link to a folder also counts as a folder. The extra check
        // removes just the link and leaves its target's content alone.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// A password for one run: never one a person chose.
QString runPassword() {
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly))
        return QStringLiteral("run-%1").arg(::getpid());
    // Twelve random bytes become 24 hexadecimal characters, which need no quoting in a command
    // line or in a line of input.
    return QString::fromLatin1(random.read(12).toHex());
}

// Like run, but feeds `input` to the program. Closing the write channel lets the program see the
// end of its input once the pending bytes are sent; one that reads to the end would otherwise wait
// until the 20 seconds are over.
bool runWithInput(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

VfsSession& VfsSession::instance() {
    static VfsSession* session = new VfsSession; // gtest owns it once registered
    return *session;
}

QString VfsSession::sftpLocation(const QString& folder, const QString& user) const {
    return QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(user).arg(m_sftpPort).arg(folder);
}

void VfsSession::SetUp() {
    m_unavailable = prepare();
}

// Goes step by step and returns the reason at the first one that fails. What was started or
// created before that stays in the members, where TearDown finds it, so an early return needs no
// cleanup here.
QString VfsSession::prepare() {
    if (::geteuid() != 0)
        return QStringLiteral("the sftp server shuts its users in a folder (chroot), which needs root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("no /dev/fuse here");
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen", "/usr/bin/dbus-daemon",
                                "/usr/libexec/gvfsd", "/usr/libexec/gvfsd-fuse", "/usr/libexec/gvfsd-sftp",
                                "/usr/libexec/gvfsd-ftp", "/usr/libexec/gvfsd-archive", "/usr/bin/gio"}) {
        if (::access(program, X_OK) != 0)
            return QStringLiteral("%1 is missing (scripts/packages/vfs.txt lists the packages)")
                .arg(QString::fromLatin1(program));
    }
    // Importing the module is the test for it: python exits with a non-zero code when the import
    // fails.
    if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}))
        return QStringLiteral("python3-pyftpdlib is missing (scripts/packages/vfs.txt)");

    m_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vostrel-vfs-XXXXXX"));
    if (!m_scratch->isValid())
        return QStringLiteral("no scratch folder");
    const QString s = m_scratch->path();
    // sshd checks the owner and mode of every folder on the way to its chroot, not just the last
    // one. A shared temporary folder that everyone may write to would make it refuse the session,
    // hence a place under /run.
    m_sftpRoot = std::make_unique<QTemporaryDir>(QStringLiteral("/run/vostrel-sftp-XXXXXX"));
    if (!m_sftpRoot->isValid())
        return QStringLiteral("cannot make the sftp server's folder in /run");
    // The chroot itself may be written by root alone, so the files of the tests go into a folder
    // below it, the one emptyServers clears.
    QDir().mkpath(sftpRoot() + QStringLiteral("/data"));
    QDir().mkpath(ftpRoot());
    QDir().mkpath(s + QStringLiteral("/bin"));
    // The sshd's chroot must belong to root and be writable by no one else.
    QFile::setPermissions(sftpRoot(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    ::mkdir("/run/sshd", 0755); // sshd's privilege separation folder

    const QString keygen = QStringLiteral("/usr/bin/ssh-keygen");
    for (const char* key : {"/host_key", "/client_key", "/refused_key"}) {
        if (!run(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                          QString(), QStringLiteral("-f"), s + QLatin1String(key)}))
            return QStringLiteral("ssh-keygen failed");
    }
    // The client holds client_key only. Most users are checked against authorized_keys and get in,
    // while "daemon" is checked against daemon_keys, which lists the other key, so a login as that
    // user is refused. This gives the tests a real authentication failure.
    QFile::copy(s + QStringLiteral("/client_key.pub"), s + QStringLiteral("/authorized_keys"));
    QFile::copy(s + QStringLiteral("/refused_key.pub"), s + QStringLiteral("/daemon_keys"));

    m_sftpPort = freeLoopbackPort();
    // The Match block has to stay last, because it covers every line up to the next Match or the
    // end of the file. internal-sftp runs inside sshd, so the chroot needs no programs or
    // libraries. StrictModes is off because the key files may lie below a temporary folder that
    // others can write to, which sshd would otherwise reject.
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
    // Named "ssh" and put first in PATH, this script adds the run's configuration to whatever
    // arguments it gets. It must call the real program by its full path, or it would find itself
    // again and never end. The quoted "$@" keeps arguments with spaces whole.
    const QByteArray wrapper = "#!/bin/sh\nexec /usr/bin/ssh -F " + s.toLocal8Bit() + "/ssh_config \"$@\"\n";
    // Only the wrapper gets explicit permissions: it must be executable to be found through PATH,
    // while the other two files are just read.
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
    // The server shares ftpRoot() through -d, and -w lets its sessions write there as well as
    // read.
    m_ftp->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                             QString::number(m_ftpPort), QStringLiteral("-d"), ftpRoot(),
                                             QStringLiteral("-w")});
    if (!waitUntilAccepting(m_ftpPort, *m_ftp))
        return QStringLiteral("the FTP server did not start");

    m_shareRoots = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vostrel-shares-XXXXXX"));
    // QTemporaryDir creates its folder for the owner alone. The WebDAV workers run as another user
    // and must pass through it to reach their files, so others get read and enter rights, mode
    // 0705.
    if (m_shareRoots->isValid())
        QFile::setPermissions(m_shareRoots->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther);
    // These two results are stored instead of returned: a machine without Samba or Apache still
    // runs the tests of the other servers. An empty string means that the server is up.
    m_smb.unavailable = m_shareRoots->isValid() ? startSmb() : QStringLiteral("no folder for the shares");
    m_dav.unavailable = m_shareRoots->isValid() ? startDav() : QStringLiteral("no folder for the shares");

    // The bus and what it starts (gvfsd, its backends, gvfsd-fuse, ssh) take this environment.
    ::setenv("PATH", (s.toLocal8Bit() + "/bin:" + qgetenv("PATH")).constData(), 1);
    ::setenv("GVFS_REMOTE_VOLUME_MONITOR_IGNORE", "1", 1);
    m_bus = std::make_unique<QProcess>();
    // The daemons read the system's GSettings schemas (the FTP backend does), which the tests' sandbox
    // hides from the test program itself.
    QProcessEnvironment busEnvironment = QProcessEnvironment::systemEnvironment();
    // The copy is taken after the setenv calls above, so it already holds the PATH with the ssh
    // wrapper. The insert changes this copy only and leaves the test program's own variable as it
    // is.
    busEnvironment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    m_bus->setProcessEnvironment(busEnvironment);
    m_bus->setStandardErrorFile(s + QStringLiteral("/session.log"));
    // --nofork keeps the daemon as the direct child that stop can end. The address is printed to
    // standard output, which is why that channel is not sent to a file as with the servers.
    m_bus->start(QStringLiteral("/usr/bin/dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:path=") + s + QStringLiteral("/bus")});
    if (!m_bus->waitForReadyRead(10000))
        return QStringLiteral("the session bus did not start");
    // The printed address can carry more than the path given above, such as a guid, so the
    // daemon's own line is used, without its newline. Everything in this process that connects to
    // the session bus from here on, and the gio started by unmountAll, finds the bus through this
    // variable.
    const QByteArray address = m_bus->readLine().trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    // The place where gvfsd-fuse mounts for this user. It is set last, so it stays empty after an
    // early return and TearDown then has nothing to detach.
    m_fuseFolder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/gvfs");
    return {};
}

// Returns an empty string on success, otherwise the reason. Needs m_shareRoots and the scratch
// folder to exist. m_smb.location is filled in only once the server answers.
QString VfsSession::startSmb() {
    for (const char* program : {"/usr/sbin/smbd", "/usr/bin/smbpasswd", "/usr/libexec/gvfsd-smb"}) {
        if (::access(program, X_OK) != 0)
            return QStringLiteral("%1 is missing (scripts/packages/vfs.txt lists the packages)")
                .arg(QString::fromLatin1(program));
    }
    const QString state = scratch() + QStringLiteral("/smb");
    // Every folder smbd would otherwise look for in the system's own places is redirected here, so
    // the run neither reads nor changes an installed Samba's state.
    for (const char* folder : {"/lock", "/state", "/cache", "/private", "/pid", "/ncalrpc"})
        QDir().mkpath(state + QLatin1String(folder));
    m_smb.root = m_shareRoots->path() + QStringLiteral("/share");
    QDir().mkpath(m_smb.root);
    const int port = freeLoopbackPort();
    const QByteArray s = state.toLocal8Bit();
    const QByteArray config = "[global]\n"
                              "smb ports = " + QByteArray::number(port) + "\n"
                              "interfaces = 127.0.0.1\nbind interfaces only = yes\ndisable netbios = yes\n"
                              "server role = standalone server\nmap to guest = never\n"
                              "lock directory = " + s + "/lock\nstate directory = " + s + "/state\n"
                              "cache directory = " + s + "/cache\nprivate dir = " + s + "/private\n"
                              "binddns dir = " + s + "/private\npid directory = " + s + "/pid\n"
                              "ncalrpc dir = " + s + "/ncalrpc\nlog file = " + s + "/log\n"
                              "passdb backend = tdbsam:" + s + "/private/passdb.tdb\n"
                              "load printers = no\nprintcap name = /dev/null\ndisable spoolss = yes\n"
                              "[share]\npath = " + m_smb.root.toLocal8Bit() + "\nread only = no\n";
    const QString configFile = state + QStringLiteral("/smb.conf");
    if (!writeFile(configFile, config))
        return QStringLiteral("cannot write smbd's configuration");
    // The share's one user, in the server's own password database of the run: root on this machine.
    m_smb.user = QStringLiteral("root");
    m_smb.password = runPassword();
    // With -s, smbpasswd reads the new password and its repetition from standard input, one per
    // line: "ab" is sent as "ab\nab\n".
    const QByteArray twice = (m_smb.password + QLatin1Char('\n') + m_smb.password + QLatin1Char('\n')).toUtf8();
    // The -c option makes smbpasswd use the passdb named in the run's configuration, so that file
    // must be written first. Without the option the user would be added to the machine's own Samba
    // database.
    if (!runWithInput(QStringLiteral("/usr/bin/smbpasswd"),
                      {QStringLiteral("-c"), configFile, QStringLiteral("-s"), QStringLiteral("-a"), m_smb.user}, twice))
        return QStringLiteral("smbpasswd could not add the run's user");
    // The modifier set below runs in the child between fork and exec, where only simple system
    // calls such as setpgid are allowed; anything that allocates or takes a lock could hang there.
    m_smbd = std::make_unique<QProcess>();
    // smbd ends by signalling its whole process group, which must be its own, not the test program's
    // (and the test runner's above it).
    m_smbd->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_smbd->setStandardOutputFile(state + QStringLiteral("/smbd.out"));
    m_smbd->setStandardErrorFile(state + QStringLiteral("/smbd.err"));
    m_smbd->start(QStringLiteral("/usr/sbin/smbd"),
                  {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"), QStringLiteral("--debug-stdout"),
                   QStringLiteral("--configfile=") + configFile});
    if (!waitUntilAccepting(port, *m_smbd))
        return QStringLiteral("smbd did not start (see its log)");
    // The last part of the path is the name of the [share] section in the configuration; the two
    // must change together.
    m_smb.location = QStringLiteral("smb://127.0.0.1:%1/share/").arg(port);
    return {};
}

// Follows the same pattern as startSmb: an empty string means success, and m_dav.location is set
// last.
QString VfsSession::startDav() {
    for (const char* program : {"/usr/sbin/apache2", "/usr/bin/htpasswd", "/usr/lib/apache2/modules/mod_dav_fs.so",
                                "/usr/libexec/gvfsd-dav"}) {
        // Asks for read access, not execute as in the other lists, because a module is a library
        // that Apache loads and its file need not be executable.
        if (::access(program, R_OK) != 0)
            return QStringLiteral("%1 is missing (scripts/packages/vfs.txt lists the packages)")
                .arg(QString::fromLatin1(program));
    }
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    if (!nobody || !nogroup)
        return QStringLiteral("no user nobody or group nogroup for the WebDAV server's workers");
    // The workers run as nobody: the folders they write are nobody's, the rest stays root's.
    m_dav.root = m_shareRoots->path() + QStringLiteral("/dav");
    const QString locks = m_shareRoots->path() + QStringLiteral("/dav-locks");
    for (const QString& folder : {m_dav.root, locks}) {
        QDir().mkpath(folder);
        // mkpath has just created the folder as root. Without the change of owner the workers
        // could not store uploads or open their lock database.
        if (::chown(folder.toLocal8Bit().constData(), nobody->pw_uid, nogroup->gr_gid) != 0)
            return QStringLiteral("cannot give the WebDAV folders to nobody");
    }
    m_dav.user = QStringLiteral("tester");
    m_dav.password = runPassword();
    const QString state = scratch() + QStringLiteral("/dav");
    QDir().mkpath(state);
    // The workers read this file when a request brings a password, so it lies below the shares'
    // folder, which they can enter, and not in the scratch folder, which is open to its owner
    // only.
    const QString users = m_shareRoots->path() + QStringLiteral("/dav-users");
    // With -c the file is created anew, and -b takes the password from the command line, so no
    // input has to be fed.
    if (!run(QStringLiteral("/usr/bin/htpasswd"),
             {QStringLiteral("-b"), QStringLiteral("-c"), users, m_dav.user, m_dav.password}))
        return QStringLiteral("htpasswd could not add the run's user");
    const int port = freeLoopbackPort();
    // The module paths are relative to ServerRoot. The pid file and the error log can stay in the
    // scratch folder because the parent process opens them as root, before its workers change to
    // nobody.
    const QByteArray config =
        "ServerRoot /usr/lib/apache2\nServerName 127.0.0.1\n"
        "Listen 127.0.0.1:" + QByteArray::number(port) + "\n"
        "PidFile " + state.toLocal8Bit() + "/httpd.pid\nErrorLog " + state.toLocal8Bit() + "/error.log\n"
        "LoadModule mpm_event_module modules/mod_mpm_event.so\n"
        "LoadModule authn_core_module modules/mod_authn_core.so\n"
        "LoadModule authn_file_module modules/mod_authn_file.so\n"
        "LoadModule auth_basic_module modules/mod_auth_basic.so\n"
        "LoadModule authz_core_module modules/mod_authz_core.so\n"
        "LoadModule authz_user_module modules/mod_authz_user.so\n"
        "LoadModule dav_module modules/mod_dav.so\nLoadModule dav_fs_module modules/mod_dav_fs.so\n"
        "User nobody\nGroup nogroup\n"
        "DavLockDB " + locks.toLocal8Bit() + "/lock\n"
        "DocumentRoot " + m_dav.root.toLocal8Bit() + "\n"
        "<Directory " + m_dav.root.toLocal8Bit() + ">\n  Dav On\n  AuthType Basic\n  AuthName \"files\"\n"
        "  AuthUserFile " + users.toLocal8Bit() + "\n  Require valid-user\n</Directory>\n";
    const QString configFile = state + QStringLiteral("/httpd.conf");
    if (!writeFile(configFile, config))
        return QStringLiteral("cannot write the WebDAV server's configuration");
    m_httpd = std::make_unique<QProcess>();
    m_httpd->setStandardOutputFile(QProcess::nullDevice());
    m_httpd->setStandardErrorFile(state + QStringLiteral("/httpd.err"));
    // FOREGROUND keeps Apache's parent process as the direct child, so its state can be watched
    // and stop reaches it.
    m_httpd->start(QStringLiteral("/usr/sbin/apache2"),
                   {QStringLiteral("-f"), configFile, QStringLiteral("-D"), QStringLiteral("FOREGROUND")});
    if (!waitUntilAccepting(port, *m_httpd))
        return QStringLiteral("the WebDAV server did not start (see its log)");
    m_dav.location = QStringLiteral("dav://127.0.0.1:%1/").arg(port);
    return {};
}

// Uses the port, host key and configuration that prepare stored, so after stopSftp a new call
// brings the server back at the same address with the same identity. The log is opened for
// appending to keep what the earlier sshd wrote. -D keeps sshd in the foreground for QProcess.
bool VfsSession::startSftp() {
    m_sshd = std::make_unique<QProcess>();
    m_sshd->setStandardOutputFile(QProcess::nullDevice());
    m_sshd->setStandardErrorFile(scratch() + QStringLiteral("/sshd.log"), QIODevice::Append);
    m_sshd->start(QStringLiteral("/usr/sbin/sshd"),
                  {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), scratch() + QStringLiteral("/sshd_config")});
    return waitUntilAccepting(m_sftpPort, *m_sshd);
}

void VfsSession::stopSftp() {
    if (!m_sshd)
        return;
    // The listener's children serve the open sessions; they go first, as with a machine switched off.
    const pid_t listener = pid_t(m_sshd->processId());
    // The sessions have to be looked up while the listener still lives: once a parent is gone its
    // children get another one and can no longer be found this way. For the same reason the
    // grandchildren are killed before their session. If sshd has already ended, its id is 0 and
    // the list is empty.
    for (pid_t session : childrenOf(listener)) {
        for (pid_t grandchild : childrenOf(session))
            ::kill(grandchild, SIGKILL);
        ::kill(session, SIGKILL);
    }
    stop(m_sshd);
}

// Needs the session bus, through which gio reaches gvfsd. The results are ignored on purpose: a
// scheme that fails to unmount must not keep the next ones from being tried.
void VfsSession::unmountAll() {
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=sftp")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=ftp")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=archive")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=smb")});
    run(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("--unmount-scheme=dav")});
}

// Leaves the servers running and clears only their files. The sftp and FTP folders are deleted and
// made again, but the shares are emptied in place: a new WebDAV folder would belong to root, and
// the workers could no longer write to it.
void VfsSession::emptyServers() {
    for (const QString& folder : {sftpRoot() + QStringLiteral("/data"), ftpRoot()}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    for (const ShareServer* server : {&m_smb, &m_dav})
        if (server->unavailable.isEmpty())
            emptyFolder(server->root);
}

// Also copes with a prepare that stopped halfway, since members that were never set are null or
// empty and their steps do nothing. Unmounting comes before the bus is stopped, because gio needs
// the bus, and while the servers still run, so the backends can close their connections.
void VfsSession::TearDown() {
    if (m_bus) {
        unmountAll();
        stop(m_bus); // gvfsd and its backends leave with their bus
    }
    // Before anything removes the sandbox, so that no removal walks into a server through it.
    if (!m_fuseFolder.isEmpty())
        ::umount2(m_fuseFolder.toLocal8Bit().constData(), MNT_DETACH);
    stop(m_ftp);
    if (m_smbd) {
        // Each connection has an smbd of its own, a child of the listener.
        for (pid_t child : childrenOf(pid_t(m_smbd->processId())))
            ::kill(child, SIGTERM);
    }
    // The connections' processes were signalled first, because they cannot be found through the
    // listener's id after it has ended.
    stop(m_smbd);
    stop(m_httpd);
    stopSftp();
    // Each reset deletes the folder with its content. By now the servers have been stopped, so
    // they no longer write into the folders being removed.
    m_scratch.reset();
    m_sftpRoot.reset();
    m_shareRoots.reset();
}

} // namespace vfs_testing
