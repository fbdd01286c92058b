#pragma once
// What the file operations need to know about one directory entry, read with statx (system.h) so that
// the volume-root, immutable and append-only attributes come with the usual fields in one call.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>

namespace platform::fs {

struct FileStat {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::uint64_t size = 0;
    std::uint64_t blocks = 0; // 512-byte units actually allocated
    std::uint64_t ino = 0;
    dev_t dev = 0;
    dev_t rdev = 0;
    std::uint32_t nlink = 0;
    timespec atime{};
    timespec mtime{};
    bool mountRoot = false;    // the root of a mounted volume (bind mounts included)
    bool unchangeable = false; // immutable or append-only: not even root may remove it

    bool isDir() const { return S_ISDIR(mode); }
    bool isRegular() const { return S_ISREG(mode); }
    bool isLink() const { return S_ISLNK(mode); }
    bool ownerWritable() const { return (mode & S_IWUSR) != 0; }
    bool sameFileAs(const FileStat& other) const { return dev == other.dev && ino == other.ino; }
};

} // namespace platform::fs
