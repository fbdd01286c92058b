#pragma once
// The volumes a user works in, which the drive lists show as "drives". A volume is named by its mount
// point; pseudo file systems (proc, sysfs, cgroup, ...) and everything mounted under /proc, /sys, /dev and
// /run are left out, as are mounts of single files.
//
// Each volume has a current folder, as each drive has one on the classic platform: the process's current
// folder for the volume it lies on, the mount point for every other volume.

#include <QString>

#include <vector>

namespace platform {

struct Volume {
    QString mountPoint;
    QString type;
};

// True for a mount a user keeps files on (by file system type and mount point).
bool isWorkVolume(const QString& type, const QString& mountPoint);

// The work volumes listed in a mount table in the format of /proc/self/mounts, sorted by mount point,
// each mount point once. Mount points that are not folders are left out.
std::vector<Volume> workVolumes(const char* mountTable = "/proc/self/mounts");

// The mount point among `volumes` on which `path` (absolute) lies: the longest one that is `path` itself
// or one of its ancestors. Empty when none is.
QString volumeOf(const QString& path, const std::vector<Volume>& volumes);

// The process's current folder, decoded losslessly.
QString processCurrentFolder();

// The current folder of the volume mounted at `mountPoint`.
QString currentFolderOfVolume(const QString& mountPoint, const std::vector<Volume>& volumes);

} // namespace platform
