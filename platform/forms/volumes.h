#pragma once
// The volumes a user works in, which the drive lists show as "drives", from one place: the local mount
// points first, then the mounts of the desktop's virtual file system (servers and archives, see
// platform/vfs/network_mounts.h), each reached through its folder in that system's FUSE mount, so that
// the file system object works on them unchanged.
//
// A local volume is named by its mount point; pseudo file systems (proc, sysfs, cgroup, ...) and
// everything mounted under /proc, /sys, /dev and /run are left out, as are mounts of single files and
// bind mounts of a folder that lies inside another listed volume (they would list the same files twice
// under a second drive). A network volume is named by the name the desktop gives its mount.
//
// Each volume has a current folder, as each drive has one on the classic platform: the process's current
// folder for the volume it lies on; for a network volume the folder its location named when it was
// connected; the mount point for every other volume.

#include <QString>

#include <vector>

namespace platform {

enum class VolumeKind { Local, Network };

struct Volume {
    QString mountPoint; // the folder the file system object reaches it through
    QString type;
    QString name;        // as the drive list shows it: the mount point, or a network mount's own name
    QString startFolder; // empty, or the folder to open when a network volume is chosen
    VolumeKind kind = VolumeKind::Local;
};

// True for a mount a user keeps files on (by file system type and mount point).
bool isWorkVolume(const QString& type, const QString& mountPoint);

// The local work volumes listed in a mount table in the format of /proc/self/mountinfo, sorted by mount
// point, each mount point once. Mount points that are not folders are left out, and so is a mount whose
// root is a folder below the root of another listed mount of the same device (a bind mount), unless
// that other mount is itself such a folder's bind. A btrfs subvolume's mount has a root of its own that
// no other listed mount's root holds, so it stays.
std::vector<Volume> workVolumes(const char* mountTable = "/proc/self/mountinfo");

// The local work volumes followed by the network volumes reachable through the FUSE folder.
std::vector<Volume> allVolumes(const char* mountTable = "/proc/self/mountinfo");

// The mount point among `volumes` on which `path` (absolute) lies: the longest one that is `path` itself
// or one of its ancestors. Empty when none is.
QString volumeOf(const QString& path, const std::vector<Volume>& volumes);

// The process's current folder, decoded losslessly.
QString processCurrentFolder();

// The current folder of the volume mounted at `mountPoint`.
QString currentFolderOfVolume(const QString& mountPoint, const std::vector<Volume>& volumes);

} // namespace platform
