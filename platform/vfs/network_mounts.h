#pragma once
// The mounts of the desktop's virtual file system (servers and archives the user's session has mounted
// through GIO), as the drive lists need them: each by the name the desktop gives it and by its folder in
// that system's FUSE mount, through which the file system object reaches it like any local folder.
//
// A mount without such a folder (no FUSE mount in the session, or a mount that cannot have one) is left
// out; with no session at all the list is empty. Only the user-interface thread calls these.
//
// What the file system object's rules mean on such a drive. Its operations run there unchanged: a copy
// is written under a temporary name and renamed when complete, a failure or a cancel removes what it
// wrote, a move across volumes removes its source only once the copy is complete and the source is
// unchanged, and every write and close is checked, so a server that goes away mid-copy is an error that
// names the file. Durability is weaker: the FUSE folder answers syncfs without passing it on (its
// library has no such call, and the kernel then reports success), and a flush of a file goes no further
// than the desktop's daemon. What is guaranteed before a move removes its source is that the server
// acknowledged every write and the close of every file of the copy; whether the data is on the
// server's disk, should the server lose power right after, is the server's own affair.

#include <QObject>
#include <QString>

#include <vector>

namespace platform {

struct NetworkMount {
    QString name;        // "root on 127.0.0.1", "backup.zip"
    QString path;        // the mount's root in the FUSE folder
    QString scheme;      // "sftp", "smb", "archive", ...
    QString startFolder; // the folder the user connected to on it, or empty
};

std::vector<NetworkMount> networkMounts();

// Remembers `folder` as the folder to open when the mount whose root is `mountPath` is chosen.
void rememberStartFolder(const QString& mountPath, const QString& folder);

// Raises changed() when a mount is added, removed or changed (local mounts included: the desktop's
// monitor reports those too), as the desktop's main loop delivers them to the user-interface thread.
class MountWatcher final : public QObject {
    Q_OBJECT
public:
    static MountWatcher& instance();

signals:
    void changed();

private:
    MountWatcher();
};

} // namespace platform
