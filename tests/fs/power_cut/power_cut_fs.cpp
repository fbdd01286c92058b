// A file system for the power-cut tests: it passes every call through to a backing folder, and keeps
// beside it a model of what a disk would still hold after a power cut: a file's content as of its
// last fsync or fdatasync, a folder's entries as of its last fsync, everything as of a syncfs (which
// the kernel does not pass to a FUSE file system; the writer under test announces it by looking up
// the name ".power-cut-syncfs", see power_cut_writer.cpp). Everything else is lost in a cut.
//
// Each call that changes something or flushes it is a step. After step CUT the power is gone: the
// writer that makes the next such call is killed there, and every later call fails with EIO. At the unmount the file system writes
// what the disk holds into DURABLE (a fresh folder) and the number of steps it saw into STEPS.
//
//     power_cut_fs BACKING MOUNTPOINT CUT DURABLE STEPS     (CUT 0: no cut)

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

std::string backing;
long cutAfter = 0;
long steps = 0;
bool powerGone = false;

// The model's own numbers for files and folders: a backing inode number can be given to a new file
// once the old one is gone, and the disk may still hold the old one under a name not yet flushed.
std::map<ino_t, unsigned long> idOfInode;
unsigned long nextId = 1;

struct Entry {
    unsigned long id;
    mode_t type;
    std::string target; // a link's
};
std::map<unsigned long, std::string> durableData;                  // by file id
std::map<unsigned long, std::map<std::string, Entry>> durableFolders; // by folder id
unsigned long rootId = 0;

std::string real(const char* path) {
    return backing + path;
}

unsigned long idOf(ino_t inode) {
    auto [at, added] = idOfInode.try_emplace(inode, nextId);
    if (added)
        ++nextId;
    return at->second;
}

// A file or folder going away for good gives its inode number back to the backing file system.
void forgetIfLast(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || info.st_nlink <= 1))
        idOfInode.erase(info.st_ino);
}

std::string contentOf(int fd) {
    std::string data;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            return data;
        data.append(buffer, size_t(got));
        at += got;
    }
}

// The folder's entries as they are now become what the disk holds; with `deep`, their content too.
void flushFolder(const std::string& path, unsigned long id, bool deep) {
    std::map<std::string, Entry> entries;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* d = ::readdir(folder)) {
            const std::string name = d->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + '/' + name;
            struct stat info {};
            if (::lstat(child.c_str(), &info) != 0)
                continue;
            Entry entry{idOf(info.st_ino), mode_t(info.st_mode & S_IFMT), {}};
            if (S_ISLNK(info.st_mode)) {
                char target[4096];
                const ssize_t length = ::readlink(child.c_str(), target, sizeof target);
                entry.target.assign(target, length > 0 ? size_t(length) : 0);
            } else if (deep && S_ISREG(info.st_mode)) {
                const int fd = ::open(child.c_str(), O_RDONLY);
                if (fd >= 0) {
                    durableData[entry.id] = contentOf(fd);
                    ::close(fd);
                }
            } else if (deep && S_ISDIR(info.st_mode)) {
                flushFolder(child, entry.id, true);
            }
            entries[name] = entry;
        }
        ::closedir(folder);
    }
    durableFolders[id] = std::move(entries);
}

void flushEverything() {
    struct stat info {};
    ::lstat(backing.c_str(), &info);
    rootId = idOf(info.st_ino);
    flushFolder(backing, rootId, true);
}

// Counts a step; false once the power is gone.
bool step() {
    if (powerGone)
        return false;
    ++steps;
    if (cutAfter > 0 && steps > cutAfter) {
        // The power goes for the writer too: it does nothing more anywhere, on another volume included.
        powerGone = true;
        --steps;
        if (const fuse_context* caller = fuse_get_context(); caller && caller->pid > 0)
            ::kill(caller->pid, SIGKILL);
        return false;
    }
    return true;
}

#define STEP()                                                                                              \
    do {                                                                                                    \
        if (!step())                                                                                        \
            return -EIO;                                                                                    \
    } while (0)
#define ALIVE()                                                                                             \
    do {                                                                                                    \
        if (powerGone)                                                                                      \
            return -EIO;                                                                                    \
    } while (0)

int result(int value) {
    return value < 0 ? -errno : value;
}

constexpr const char* kSyncfsName = "/.power-cut-syncfs";

int doGetattr(const char* path, struct stat* info, fuse_file_info*) {
    ALIVE();
    if (std::strcmp(path, kSyncfsName) == 0) {
        STEP();
        flushEverything();
        return -ENOENT;
    }
    return result(::lstat(real(path).c_str(), info));
}

int doReadlink(const char* path, char* buffer, size_t size) {
    ALIVE();
    const ssize_t length = ::readlink(real(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int doMknod(const char* path, mode_t mode, dev_t device) {
    STEP();
    if (S_ISFIFO(mode))
        return result(::mkfifo(real(path).c_str(), mode));
    return result(::mknod(real(path).c_str(), mode, device));
}

int doMkdir(const char* path, mode_t mode) {
    STEP();
    return result(::mkdir(real(path).c_str(), mode));
}

int doUnlink(const char* path) {
    STEP();
    const std::string target = real(path);
    forgetIfLast(target);
    return result(::unlink(target.c_str()));
}

int doRmdir(const char* path) {
    STEP();
    const std::string target = real(path);
    forgetIfLast(target);
    return result(::rmdir(target.c_str()));
}

int doSymlink(const char* target, const char* path) {
    STEP();
    return result(::symlink(target, real(path).c_str()));
}

int doRename(const char* from, const char* to, unsigned int flags) {
    STEP();
    const std::string replaced = real(to);
    if (!(flags & (RENAME_NOREPLACE | RENAME_EXCHANGE)))
        forgetIfLast(replaced);
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, replaced.c_str(), flags));
}

int doLink(const char* from, const char* to) {
    STEP();
    return result(::link(real(from).c_str(), real(to).c_str()));
}

int doChmod(const char* path, mode_t mode, fuse_file_info* fi) {
    STEP();
    return result(fi ? ::fchmod(int(fi->fh), mode) : ::chmod(real(path).c_str(), mode));
}

int doChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    STEP();
    return result(fi ? ::fchown(int(fi->fh), uid, gid) : ::lchown(real(path).c_str(), uid, gid));
}

int doTruncate(const char* path, off_t size, fuse_file_info* fi) {
    STEP();
    return result(fi ? ::ftruncate(int(fi->fh), size) : ::truncate(real(path).c_str(), size));
}

int doUtimens(const char* path, const timespec times[2], fuse_file_info* fi) {
    STEP();
    return result(fi ? ::futimens(int(fi->fh), times)
                     : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// Files are opened for reading too, whatever the writer asked, so that a flush can read what it keeps.
int readableFlags(int flags) {
    return (flags & ~(O_ACCMODE | O_NOFOLLOW)) | (((flags & O_ACCMODE) == O_RDONLY) ? O_RDONLY : O_RDWR);
}

int doOpen(const char* path, fuse_file_info* fi) {
    ALIVE();
    if (fi->flags & O_TRUNC)
        STEP();
    const int fd = ::open(real(path).c_str(), readableFlags(fi->flags));
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int doCreate(const char* path, mode_t mode, fuse_file_info* fi) {
    STEP();
    const int fd = ::open(real(path).c_str(), readableFlags(fi->flags) | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int doRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    ALIVE();
    const ssize_t got = ::pread(int(fi->fh), buffer, size, offset);
    return got < 0 ? -errno : int(got);
}

int doWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    STEP();
    const ssize_t put = ::pwrite(int(fi->fh), buffer, size, offset);
    return put < 0 ? -errno : int(put);
}

int doStatfs(const char*, struct statvfs* info) {
    ALIVE();
    return result(::statvfs(backing.c_str(), info));
}

int doRelease(const char*, fuse_file_info* fi) {
    ::close(int(fi->fh));
    return 0;
}

int doFsync(const char*, int, fuse_file_info* fi) {
    STEP();
    struct stat info {};
    if (::fstat(int(fi->fh), &info) != 0)
        return -errno;
    durableData[idOf(info.st_ino)] = contentOf(int(fi->fh));
    return 0;
}

int doOpendir(const char* path, fuse_file_info* fi) {
    ALIVE();
    const int fd = ::open(real(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int doReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
    ALIVE();
    DIR* folder = ::opendir(real(path).c_str());
    if (!folder)
        return -errno;
    while (const dirent* d = ::readdir(folder)) {
        struct stat info {};
        info.st_ino = d->d_ino;
        info.st_mode = mode_t(d->d_type) << 12;
        if (fill(buffer, d->d_name, &info, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(folder);
    return 0;
}

int doReleasedir(const char*, fuse_file_info* fi) {
    ::close(int(fi->fh));
    return 0;
}

int doFsyncdir(const char* path, int, fuse_file_info* fi) {
    STEP();
    struct stat info {};
    if (::fstat(int(fi->fh), &info) != 0)
        return -errno;
    flushFolder(real(path), idOf(info.st_ino), false);
    return 0;
}

int doSetxattr(const char* path, const char* name, const char* value, size_t size, int flags) {
    STEP();
    return result(::lsetxattr(real(path).c_str(), name, value, size, flags));
}

int doGetxattr(const char* path, const char* name, char* value, size_t size) {
    ALIVE();
    const ssize_t length = ::lgetxattr(real(path).c_str(), name, value, size);
    return length < 0 ? -errno : int(length);
}

int doListxattr(const char* path, char* list, size_t size) {
    ALIVE();
    const ssize_t length = ::llistxattr(real(path).c_str(), list, size);
    return length < 0 ? -errno : int(length);
}

int doRemovexattr(const char* path, const char* name) {
    STEP();
    return result(::lremovexattr(real(path).c_str(), name));
}

int doAccess(const char* path, int mask) {
    ALIVE();
    return result(::faccessat(AT_FDCWD, real(path).c_str(), mask, AT_SYMLINK_NOFOLLOW));
}

void* doInit(fuse_conn_info*, fuse_config* config) {
    // No caching of names or attributes: every call reaches the model.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

// What the disk holds, written out below `to`.
void materialise(const std::map<std::string, Entry>& entries, const std::string& to,
                 std::map<unsigned long, std::string>& written) {
    for (const auto& [name, entry] : entries) {
        const std::string path = to + '/' + name;
        if (entry.type == S_IFDIR) {
            ::mkdir(path.c_str(), 0755);
            const auto inside = durableFolders.find(entry.id);
            if (inside != durableFolders.end())
                materialise(inside->second, path, written);
        } else if (entry.type == S_IFLNK) {
            (void)::symlink(entry.target.c_str(), path.c_str());
        } else if (entry.type == S_IFREG) {
            if (const auto first = written.find(entry.id); first != written.end()) {
                (void)::link(first->second.c_str(), path.c_str());
                continue;
            }
            std::ofstream(path, std::ios::binary) << durableData[entry.id]; // never flushed: empty
            written[entry.id] = path;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT CUT DURABLE STEPS\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    cutAfter = std::atol(argv[3]);
    const std::string durable = argv[4];
    flushEverything(); // what is there at the start is on the disk

    fuse_operations ops {};
    ops.getattr = doGetattr;
    ops.readlink = doReadlink;
    ops.mknod = doMknod;
    ops.mkdir = doMkdir;
    ops.unlink = doUnlink;
    ops.rmdir = doRmdir;
    ops.symlink = doSymlink;
    ops.rename = doRename;
    ops.link = doLink;
    ops.chmod = doChmod;
    ops.chown = doChown;
    ops.truncate = doTruncate;
    ops.open = doOpen;
    ops.read = doRead;
    ops.write = doWrite;
    ops.statfs = doStatfs;
    ops.release = doRelease;
    ops.fsync = doFsync;
    ops.setxattr = doSetxattr;
    ops.getxattr = doGetxattr;
    ops.listxattr = doListxattr;
    ops.removexattr = doRemovexattr;
    ops.opendir = doOpendir;
    ops.readdir = doReaddir;
    ops.releasedir = doReleasedir;
    ops.fsyncdir = doFsyncdir;
    ops.init = doInit;
    ops.access = doAccess;
    ops.create = doCreate;
    ops.utimens = doUtimens;

    // Foreground, one thread (the model is not shared), open to the writer's user (root here).
    char* fuseArgs[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"),
                        const_cast<char*>("-o"), const_cast<char*>("default_permissions,allow_other"), nullptr};
    const int status = fuse_main(7 - 1, fuseArgs, &ops, nullptr);

    ::mkdir(durable.c_str(), 0755);
    std::map<unsigned long, std::string> written;
    materialise(durableFolders[rootId], durable, written);
    std::ofstream(argv[5]) << steps << '\n';
    return status;
}
