#pragma once
// A desktop session of the tests' own with servers to connect to, started once for the test program:
//   - an sftp server (sshd on 127.0.0.1, a free port) with a host key and a client key made for the
//     run, its users shut in a folder of their own (so nothing outside it can be reached): sshd takes as
//     such a folder only one whose every ancestor is root's and writable by no one else, so it is made
//     in /run rather than in the world-writable /tmp;
//   - an FTP server on 127.0.0.1 (Python's pyftpdlib) that takes anonymous users, writable;
//   - an SMB server (Samba's smbd) on 127.0.0.1 with a private configuration, every folder of its state
//     in the sandbox, one share and one user made for the run (mapped to root), and a WebDAV server
//     (Apache's mod_dav, its workers as nobody) with one user made for the run; each is left out, with
//     the reason, where its programs are missing or it does not start;
//   - a private session bus whose activated gvfsd mounts its FUSE folder in the sandbox's runtime
//     folder; ssh finds the client key through a wrapper first in PATH, never in the user's home.
// Every process is stopped and the FUSE folder unmounted at the end, before the sandbox is removed.
// When something the session needs is missing (root, /dev/fuse, sshd, gvfs), tests skip with the reason.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vfs_testing {

class VfsSession final : public ::testing::Environment {
public:
    static VfsSession& instance();

    void SetUp() override;
    void TearDown() override;

    // Empty when the session runs; otherwise why it could not start.
    const QString& unavailable() const { return m_unavailable; }

    int sftpPort() const { return m_sftpPort; }
    int ftpPort() const { return m_ftpPort; }
    // The sftp server's "/" on this machine's disk, and the FTP server's.
    QString sftpRoot() const { return m_sftpRoot->path(); }
    QString ftpRoot() const { return m_scratch->path() + QStringLiteral("/ftp"); }
    QString scratch() const { return m_scratch->path(); }
    // The sftp location of a folder on the server ("/data" gives sftp://root@127.0.0.1:PORT/data).
    QString sftpLocation(const QString& folder, const QString& user = QStringLiteral("root")) const;

    // A share server the tests log in to with a password: where its files are on this machine's disk,
    // its location, the user and password made for the run, and why it is not there (empty when it is).
    struct ShareServer {
        QString unavailable;
        QString root;
        QString location;
        QString user;
        QString password;
    };
    const ShareServer& smb() const { return m_smb; }
    const ShareServer& dav() const { return m_dav; }

    // Stops the sftp server and every session it serves, as a server that goes away; startSftp() brings
    // it back on the same port.
    void stopSftp();
    bool startSftp();

    // Empties the servers' folders on this machine's disk (the sftp server's "/data" stays, empty).
    void emptyServers();

    // Unmounts every mount of the session (`gio mount -u`), waiting for it.
    void unmountAll();

private:
    VfsSession() = default;
    QString prepare();
    QString startSmb();
    QString startDav();

    QString m_unavailable;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QTemporaryDir> m_sftpRoot;
    std::unique_ptr<QProcess> m_sshd;
    std::unique_ptr<QProcess> m_ftp;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QTemporaryDir> m_shareRoots; // readable by the WebDAV server's workers
    std::unique_ptr<QProcess> m_smbd;
    std::unique_ptr<QProcess> m_httpd;
    ShareServer m_smb;
    ShareServer m_dav;
    int m_sftpPort = 0;
    int m_ftpPort = 0;
    QString m_fuseFolder;
};

// In a test's SetUp: skips the test when the session could not start.
#define SKIP_WITHOUT_VFS_SESSION()                                                                           \
    do {                                                                                                     \
        if (!::vfs_testing::VfsSession::instance().unavailable().isEmpty())                                  \
            GTEST_SKIP() << ::vfs_testing::VfsSession::instance().unavailable().toStdString();              \
    } while (0)

} // namespace vfs_testing
