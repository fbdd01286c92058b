/*
 * Prepares a new entry under a temporary name, or as a file with no name, and gives it the real
 * name once its content is written. commit() does that in one step; swapIn() keeps the old entry
 * under the temporary name, until swapBack() returns it or cancel() removes it. m_pending says
 * that the temporary name is ours to remove, m_unnamed that the file has no name yet, and
 * m_failure holds the first error for later calls to repeat. A folder below the base one is
 * reopened for each step and compared with its recorded device and inode.
 */
#include "platform/fs/replacing_file.h"

#include "platform/fs/run_mark.h"
#include "platform/fs/temporary_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace platform::fs {

namespace {

// The folder part of a relative name, with its separator: "a/b/c" -> "a/b/", "c" -> "".
std::string folderPartOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

constexpr int kMostNameClashes = 100;
// O_NOFOLLOW makes a symbolic link in the place of a folder an error instead of a way out of the
// tree.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

// Errors an O_TMPFILE open gives where the kernel or file system lacks such files; createUnnamed()
// then falls back to a named temporary file.
bool noUnnamedFiles(int code) {
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT;
}

} // namespace

SystemResult<void> linkUnnamed(int fd, int folder, const char* name) {
    auto linked = system::linkat(fd, "", folder, name, AT_EMPTY_PATH);
    // Other errors go straight back; nameTemporarily() relies on seeing EEXIST to draw another
    // name.
    if (linked || (linked.error().code != ENOENT && linked.error().code != EPERM))
        return linked;
    // Without the privilege to link a descriptor: through its name in /proc.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The entry in /proc is a symbolic link, so it has to be followed for the file itself to get
    // the name.
    return system::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

// Opens one component at a time because O_NOFOLLOW guards only the last component of a path. Empty
// components are skipped, so "a//b/" opens "a" and then "b". The duplicate at the start gives the
// caller a descriptor of its own even for an empty path.
SystemResult<UniqueFd> openFolderBelow(int folder, const std::string& path) {
    UniqueFd current = TRY(system::dup(folder));
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            current = TRY(system::openat(current.get(), path.substr(start, slash - start).c_str(), kOpenFolder));
        start = slash + 1;
    }
    return current;
}

// The folder a name's folder part reaches below `folder`: `folder` itself when there is none, otherwise
// that folder, opened one component at a time and kept open in `holder`.
static SystemResult<int> folderOfName(int folder, const std::string& path, UniqueFd& holder) {
    if (path.empty())
        return folder;
    holder = TRY(openFolderBelow(folder, path));
    return holder.get();
}

SystemResult<ReplacingFile> ReplacingFile::create(int folder, std::string name, mode_t mode) {
    UniqueFd file;
    std::uint64_t inode = 0;
    ReplacingFile made =
        TRY(createEntry(
            folder, std::move(name),
            [&](int at, const char* temporary) -> SystemResult<void> {
                // O_EXCL turns a taken name into EEXIST, which createEntry() answers by calling
                // this again with another name.
                file = TRY(system::openat(at, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
                inode = markAsOurs(file.get(), temporary);
                return {};
            },
            false));
    // Without an inode from the marking, the file is asked. `made` already owns the temporary
    // name, so a failure here removes it on the way out.
    if (inode == 0)
        inode = TRY(system::fstat(file.get())).ino;
    made.m_marked = true;
    made.m_inode = inode;
    made.m_file = std::move(file);
    // createEntry() sets this to true for entries that need no flush of their own; this file is
    // still to be written.
    made.m_contentFlushed = false;
    return made;
}

SystemResult<ReplacingFile> ReplacingFile::createUnnamed(int folder, std::string name, mode_t mode) {
    const std::string path = folderPartOf(name);
    UniqueFd holder;
    const int at = TRY(folderOfName(folder, path, holder));
    // The path names the folder that will hold the file, so that the file lies on the same file
    // system as its final name and can be linked there.
    auto file = system::openat(at, ".", O_TMPFILE | O_WRONLY, mode);
    if (!file) {
        if (noUnnamedFiles(file.error().code))
            return create(folder, std::move(name), mode);
        return file.releaseError();
    }
    ReplacingFile made(folder, path, name.substr(path.size()), {}, std::move(file).value());
    // Recorded only for a name with a folder part: otherwise holdingFolder() returns the base
    // descriptor and has nothing to compare.
    if (!path.empty()) {
        const FileStat stat = TRY(system::fstat(at));
        made.m_folderDev = stat.dev;
        made.m_folderIno = stat.ino;
    }
    made.m_inode = TRY(system::fstat(made.m_file.get())).ino;
    made.m_unnamed = true;
    made.m_pending = false; // nothing has a name to remove
    return made;
}

SystemResult<ReplacingFile> ReplacingFile::createEntry(int folder, std::string name, const Make& make) {
    return createEntry(folder, std::move(name), make, true);
}

// `make` must create the entry under the name it is given and report EEXIST if that is taken, as
// only this error leads to another try. create() passes false for `wantInode` because it finds the
// inode itself.
SystemResult<ReplacingFile> ReplacingFile::createEntry(int folder, std::string name, const Make& make,
                                                       bool wantInode) {
    const std::string path = folderPartOf(name);
    UniqueFd holder;
    const int at = TRY(folderOfName(folder, path, holder));
    for (int attempt = 0;; ++attempt) {
        std::string temporary = fs::temporaryName();
        auto made = make(at, temporary.c_str());
        if (made.ok()) {
            // Built as soon as the entry exists, so that a failure in the steps below removes it
            // through the destructor.
            ReplacingFile entry(folder, path, name.substr(path.size()), std::move(temporary), UniqueFd());
            entry.m_contentFlushed = true;
            if (!path.empty()) {
                const FileStat stat = TRY(system::fstat(at));
                entry.m_folderDev = stat.dev;
                entry.m_folderIno = stat.ino;
            }
            if (wantInode)
                if (auto stat = system::fstatat(at, entry.m_temporary.c_str(), AT_SYMLINK_NOFOLLOW))
                    entry.m_inode = stat.value().ino;
            return entry;
        }
        // Another process's entry of that name: rare, and settled by trying the next name.
        if (made.error().code != EEXIST || attempt == kMostNameClashes)
            return made.releaseError();
    }
}

ReplacingFile::ReplacingFile(int folder, std::string folderPath, std::string name, std::string temporary,
                             UniqueFd file)
    : m_folder(folder), m_folderPath(std::move(folderPath)), m_name(std::move(name)),
      m_temporary(std::move(temporary)), m_file(std::move(file)), m_pending(true) {}

// The descriptor returned belongs to the base folder's owner or to `holder`, so `holder` must live
// as long as the number is used.
SystemResult<int> ReplacingFile::holdingFolder(UniqueFd& holder) const {
    if (m_folderPath.empty())
        return m_folder;
    holder = TRY(openFolderBelow(m_folder, m_folderPath));
    const FileStat stat = TRY(system::fstat(holder.get()));
    if (stat.dev != m_folderDev || stat.ino != m_folderIno)
        return SystemError{ENOENT, "openat"}; // another folder now has that path: not ours to act in
    return holder.get();
}

SystemResult<void> ReplacingFile::nameTemporarily(int folder) {
    for (int attempt = 0;; ++attempt) {
        std::string temporary = fs::temporaryName();
        // Marked before it is linked, so that the file never shows under a temporary name without
        // its mark; each new try marks it again with the new name.
        markAsOurs(m_file.get(), temporary);
        auto linked = linkUnnamed(m_file.get(), folder, temporary.c_str());
        if (linked) {
            m_temporary = std::move(temporary);
            m_marked = true;
            m_unnamed = false;
            m_pending = true;
            return {};
        }
        if (linked.error().code != EEXIST || attempt == kMostNameClashes)
            return linked;
    }
}

// The duty to remove the temporary name moves along: without m_pending dropping to false in the
// source, its destructor would unlink the entry this object still needs.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : m_folder(other.m_folder), m_folderPath(std::move(other.m_folderPath)), m_folderDev(other.m_folderDev),
      m_folderIno(other.m_folderIno), m_inode(other.m_inode), m_unnamed(other.m_unnamed), m_marked(other.m_marked),
      m_name(std::move(other.m_name)), m_temporary(std::move(other.m_temporary)), m_file(std::move(other.m_file)),
      m_failure(other.m_failure), m_contentFlushed(other.m_contentFlushed),
      m_pending(std::exchange(other.m_pending, false)), m_swapped(other.m_swapped) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        // Whatever this object still held is dropped first, its temporary entry included, before
        // its names are overwritten.
        cancel();
        m_folder = other.m_folder;
        m_folderPath = std::move(other.m_folderPath);
        m_folderDev = other.m_folderDev;
        m_folderIno = other.m_folderIno;
        m_inode = other.m_inode;
        m_unnamed = other.m_unnamed;
        m_marked = other.m_marked;
        m_name = std::move(other.m_name);
        m_temporary = std::move(other.m_temporary);
        m_file = std::move(other.m_file);
        m_failure = other.m_failure;
        m_contentFlushed = other.m_contentFlushed;
        m_pending = std::exchange(other.m_pending, false);
        m_swapped = other.m_swapped;
    }
    return *this;
}

// Removes an entry that was never committed. After a swapIn() that replaced something, the
// temporary name holds the old entry, and this is where that one goes.
ReplacingFile::~ReplacingFile() {
    cancel();
}

SystemResult<void> ReplacingFile::write(const void* data, std::size_t size) {
    // A failed write may have left part of its data in the file, so nothing is added after it, and
    // finish() and commit() report the same error.
    if (m_failure)
        return *m_failure;
    if (!m_file.valid())
        return SystemError{EBADF, "write"};
    if (auto written = system::writeAll(m_file.get(), data, size); !written) {
        fail(written.error());
        return *m_failure;
    }
    return {};
}

// Keeps the first error, the cause, over those that follow from it.
void ReplacingFile::fail(SystemError error) {
    if (!m_failure)
        m_failure = error;
}

SystemResult<void> ReplacingFile::finish(Durability durability) {
    if (m_failure)
        return *m_failure;
    // Already closed, or an entry that never had a descriptor: this lets commit() and swapIn()
    // call finish() after the caller has.
    if (!m_file.valid())
        return {};
    if (durability == Durability::Flushed) {
        // The content is flushed before the rename, so that after a crash the name does not lead
        // to data that never reached the disk.
        if (auto flushed = system::fdatasync(m_file.get()); !flushed) {
            fail(flushed.error());
            return *m_failure;
        }
        m_contentFlushed = true;
    }
    if (m_unnamed) {
        // Closing a file without a name would lose it: it waits under its temporary name instead.
        UniqueFd holder;
        const SystemResult<void> named = [&]() -> SystemResult<void> {
            const int folder = TRY(holdingFolder(holder));
            return nameTemporarily(folder);
        }();
        if (!named) {
            // With no name to wait under, the content is lost when the descriptor closes; the
            // recorded failure keeps a later commit() from going on.
            fail(named.error());
            m_file.reset();
            m_unnamed = false;
            return *m_failure;
        }
    }
    if (auto closed = system::close(m_file); !closed) {
        fail(closed.error());
        return *m_failure;
    }
    return {};
}

SystemResult<void> ReplacingFile::commit(Replace replace, Durability durability) {
    // Nothing is left to commit after an earlier commit(), a cancel() or a move out of this
    // object.
    if (!m_pending && !m_unnamed)
        return SystemError{ENOENT, "renameat2"};
    UniqueFd holder;
    auto reached = holdingFolder(holder);
    if (!reached) {
        cancel();
        return reached.releaseError();
    }
    const int folder = reached.value();
    // linkat refuses a taken name with EEXIST, as Replace::No asks. With Replace::Yes a rename is
    // needed, and a flush or a recorded failure goes through finish() below.
    if (m_unnamed && replace == Replace::No && durability == Durability::Unflushed && !m_failure) {
        // A new copy left to the system: straight to its free name, so that until then it had none.
        auto linked = linkUnnamed(m_file.get(), folder, m_name.c_str());
        if (linked) {
            if (auto closed = system::close(m_file); !closed) {
                // A write error that shows only now: the name goes again, as the file was never whole.
                (void)system::unlinkat(folder, m_name.c_str(), 0);
                linked = closed;
            }
        }
        // Linked or not, the object lets go of the file: after a failure its content is gone, and
        // a second commit() gets ENOENT.
        m_file.reset();
        m_unnamed = false;
        return linked;
    }
    if (durability == Durability::Flushed && !m_file.valid() && !m_contentFlushed && !m_failure) {
        // Finished earlier without a flush: flush it now through a descriptor of its own.
        auto reopened = system::openat(folder, m_temporary.c_str(), O_RDONLY | O_NOFOLLOW);
        if (!reopened)
            fail(reopened.error());
        else if (auto flushed = system::fdatasync(reopened.value().get()); !flushed)
            fail(flushed.error());
        else
            m_contentFlushed = true;
    }
    // Also gives a file still without a name its temporary one, which the rename below starts
    // from.
    auto outcome = finish(durability);
    if (outcome.ok())
        outcome = replace == Replace::Yes
                      ? system::renameat(folder, m_temporary.c_str(), folder, m_name.c_str())
                      : renameNoReplace(folder, m_temporary.c_str(), folder, m_name.c_str());
    if (!outcome.ok()) {
        cancel();
        return outcome;
    }
    // The temporary name is gone with the rename, so cancel() must not look for it any more.
    m_pending = false;
    // The rename itself lasts through a crash only once the folder is flushed. An error here comes
    // back although the new entry already has the name.
    if (durability == Durability::Flushed)
        return system::fsync(folder);
    return {};
}

void ReplacingFile::cancel() {
    m_file.reset();
    m_unnamed = false;
    // Cleared before the unlink, so a second call does nothing. If the folder is no longer the
    // recorded one, the temporary entry is left rather than unlinking a name elsewhere.
    if (std::exchange(m_pending, false)) {
        UniqueFd holder;
        if (auto folder = holdingFolder(holder))
            (void)system::unlinkat(folder.value(), m_temporary.c_str(), 0);
    }
}

// Leaves the new entry at the name and the old one under m_temporary, with m_pending still true,
// so the destructor removes the old entry unless swapBack() comes first. A second call is refused,
// as it would exchange the two back.
SystemResult<void> ReplacingFile::swapIn(Replace replace) {
    if ((!m_pending && !m_unnamed) || m_swapped)
        return SystemError{ENOENT, "renameat2"};
    TRY_VOID(finish(Durability::Batched));
    UniqueFd holder;
    const int folder = TRY(holdingFolder(holder));
    // Replace::No begins as if the name were free, which leads to the rename below that fails with
    // EEXIST if it is not.
    auto swapped = replace == Replace::No
                       ? SystemResult<void>(SystemError{ENOENT, "renameat2"})
                       : system::renameat2(folder, m_temporary.c_str(), folder, m_name.c_str(), RENAME_EXCHANGE);
    if (!swapped && swapped.error().code == ENOENT) {
        // Nothing has the name any more: there is nothing to keep.
        TRY_VOID(renameNoReplace(folder, m_temporary.c_str(), folder, m_name.c_str()));
        // False here tells swapBack() that nothing was replaced, so that it unlinks the new entry
        // instead of renaming an old one back.
        m_pending = false;
        m_swapped = true;
        return {};
    }
    if (!swapped && (swapped.error().code == EINVAL || swapped.error().code == ENOSYS ||
                     swapped.error().code == EOPNOTSUPP)) {
        // A file system that cannot exchange two names: a second name of the old entry keeps it.
        const std::string kept = fs::temporaryName();
        TRY_VOID(system::linkat(folder, m_name.c_str(), folder, kept.c_str(), 0));
        // This rename takes the name from the old entry, which lives on under `kept`. If it fails,
        // the extra name goes and the new entry still waits under m_temporary.
        if (auto put = system::renameat(folder, m_temporary.c_str(), folder, m_name.c_str()); !put) {
            (void)system::unlinkat(folder, kept.c_str(), 0);
            return put;
        }
        // From here the state is the same as after an exchange, so cancel() and swapBack() need
        // not tell the two apart.
        m_temporary = kept;
        m_swapped = true;
        return {};
    }
    TRY_VOID(std::move(swapped));
    m_swapped = true;
    return {};
}

// `folder` must be the folder that directly holds the name, and must stay open. With the path
// cleared, holdingFolder() uses it as it is, without reopening or comparing.
void ReplacingFile::rebind(int folder) {
    m_folder = folder;
    m_folderPath.clear();
}

SystemResult<void> ReplacingFile::swapBack() {
    if (!m_swapped)
        return {};
    UniqueFd holder;
    auto folder = holdingFolder(holder);
    // Renaming the old entry over the name puts it back and drops the new one in a single step, so
    // the name is never missing.
    auto back = !folder ? SystemResult<void>(folder.error())
                : m_pending ? system::renameat(folder.value(), m_temporary.c_str(), folder.value(), m_name.c_str())
                            : system::unlinkat(folder.value(), m_name.c_str(), 0); // it replaced nothing
    // Failed or not, what the temporary name holds is no longer ours to remove: the old entry stays
    // there rather than be lost.
    m_pending = false;
    m_swapped = false;
    return back;
}

SystemResult<void> renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    auto renamed = system::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
    // These three codes say that the flag is not supported; any other error, EEXIST included, is
    // the answer.
    if (renamed.ok() || (renamed.error().code != EINVAL && renamed.error().code != ENOSYS &&
                         renamed.error().code != EOPNOTSUPP))
        return renamed;
    // A file system without the flag: check, then rename (the window between the two is the best such
    // a file system allows).
    if (system::fstatat(toFolder, to, AT_SYMLINK_NOFOLLOW).ok())
        return SystemError{EEXIST, "renameat"};
    return system::renameat(fromFolder, from, toFolder, to);
}

// Flushes the folder's entries, which flushing a file does not promise to cover: for "a/b/c" that
// is "a/b/", for "c" it is `folder` itself.
SystemResult<void> flushFolderOf(int folder, const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return system::fsync(folder);
    UniqueFd opened = TRY(system::openat(folder, name.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY));
    return system::fsync(opened.get());
}

} // namespace platform::fs
