#pragma once
// The one way a file is written under a name that may already be taken: the new content goes into a
// file of its own beside the name (created exclusively under a temporary name), and only commit()
// gives it the name, in one rename. Until then whatever has the name is untouched; a file that is not
// committed (cancel(), or the object going away) is removed. The first write error sticks: later
// writes do nothing, and commit() returns it.
//
// How durable a commit is, is the caller's choice by the rule of file_system_object.h: Durability::Flushed
// for a file that replaces another, Unflushed for a new copy, Batched when the caller puts many in place
// at once (each was finished Flushed; the caller flushes each of their folders once, after the renames).

#include "platform/fs/system.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::fs {

enum class Replace { No, Yes };
enum class Durability {
    Flushed,   // the content reaches the disk before the rename, the folder after it
    Unflushed, // left to the system, as cp leaves its copies
    Batched,   // the content was flushed by finish(); the caller flushes the folder afterwards
};

class ReplacingFile {
public:
    // Creates the file that is to take the name `name` of `folder` (a name, or a path below `folder`
    // whose folders are reached one at a time, never through a link), with `mode` less the umask, under
    // a temporary name that carries our mark (run_mark.h). `folder` stays the caller's and must stay
    // open until commit() or cancel().
    static SystemResult<ReplacingFile> create(int folder, std::string name, mode_t mode);
    // The same, but without a name at all while it is written where the file system allows it
    // (O_TMPFILE), so that a run killed part-way leaves nothing: an unflushed commit onto a free name
    // links it there directly; otherwise it gets its temporary name when it is finished, just before
    // it takes its own.
    static SystemResult<ReplacingFile> createUnnamed(int folder, std::string name, mode_t mode);
    // The same for an entry made in one call (a link, a pipe, a second name of a file already copied):
    // `make(folder, temporaryName)` makes it in the folder that holds the name, failing with EEXIST when
    // that name is taken.
    using Make = std::function<SystemResult<void>(int folder, const char* name)>;
    static SystemResult<ReplacingFile> createEntry(int folder, std::string name, const Make& make);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // The open file while it is written; -1 once finished, and for an entry made by createEntry().
    int fd() const { return m_file.get(); }
    // As given to create(), and the temporary name beside it (empty while the file has no name).
    std::string name() const { return m_folderPath + m_name; }
    std::string temporaryName() const { return m_temporary.empty() ? std::string() : m_folderPath + m_temporary; }
    // The new entry's inode.
    std::uint64_t inode() const { return m_inode; }

    // Appends to the file, unless an earlier failure stuck.
    SystemResult<void> write(const void* data, std::size_t size);
    // Records a failure of the caller's writing on fd() itself; the first one sticks.
    void fail(SystemError error);
    const std::optional<SystemError>& failure() const { return m_failure; }

    // Closes the file; it waits under its temporary name for commit(). Flushes the content first when
    // the commit is to be Flushed (so that a file set aside for later holds no open descriptor).
    SystemResult<void> finish(Durability durability);
    // Gives the file its name: over whatever has it with Replace::Yes, only where nothing has it with
    // Replace::No (EEXIST otherwise). Finishes first if need be. On any failure the file is removed.
    SystemResult<void> commit(Replace replace, Durability durability);
    // Removes the file unless it was committed.
    void cancel();

    // For a caller that puts many in place all or nothing: gives the file its name and keeps whatever
    // had it under the temporary name instead, so that swapBack() can restore it; cancel() (or the
    // object's end) then removes that old entry. With Replace::No the name must be free (EEXIST).
    // Finishes first if need be.
    SystemResult<void> swapIn(Replace replace);
    // Undoes swapIn(): the old entry has its name again and the new file is gone.
    SystemResult<void> swapBack();

    // For a name given below `folder` ("a/b/name"): acts from now on through `folder`, the caller's open
    // descriptor of the folder that holds the name (reached without following links), by the last
    // component alone. The caller keeps it open until the next rebind() or the end of this object.
    void rebind(int folder);
    // Leaves whatever the temporary name holds where it is: for a folder that can no longer be reached.
    void forget() { m_pending = false; }

private:
    ReplacingFile(int folder, std::string folderPath, std::string name, std::string temporary, UniqueFd file);
    // The folder that holds the name: `m_folder` itself, or the folder below it reached afresh (held in
    // `holder`) and checked to be the one the file was created in.
    SystemResult<int> holdingFolder(UniqueFd& holder) const;
    // Gives a file without a name its temporary name.
    SystemResult<void> nameTemporarily(int folder);
    static SystemResult<ReplacingFile> createEntry(int folder, std::string name, const Make& make, bool wantInode);

    int m_folder = -1;
    std::string m_folderPath; // "a/b/" when the name was given below m_folder, "" otherwise
    dev_t m_folderDev = 0;    // the folder that holds the name, when m_folderPath is not empty
    std::uint64_t m_folderIno = 0;
    std::uint64_t m_inode = 0;
    bool m_unnamed = false; // written without a name (O_TMPFILE) and not linked yet
    bool m_marked = false;  // a file of ours that carries our mark while it has its temporary name
    std::string m_name;     // the last component
    std::string m_temporary;
    UniqueFd m_file;
    std::optional<SystemError> m_failure;
    bool m_contentFlushed = false; // also true when there is no content of ours to flush
    bool m_pending = false;        // the temporary file exists and is ours to remove
    bool m_swapped = false;        // swapIn() done: the temporary name holds the old entry, if any
};

// Renames `from` of `fromFolder` to `to` of `toFolder` unless something has that name already (EEXIST
// then, and nothing is replaced).
SystemResult<void> renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// Flushes the folder that holds `name` of `folder`, so that a rename made in it is on disk.
SystemResult<void> flushFolderOf(int folder, const std::string& name);

// Gives the open file `fd`, made without a name (O_TMPFILE), the name `name` of `folder`; EEXIST when
// that name is taken.
SystemResult<void> linkUnnamed(int fd, int folder, const char* name);

// Opens the folder `path` ("a/b/" or "a/b"; "" for `folder` itself) below `folder`, one component at a
// time, never through a link.
SystemResult<UniqueFd> openFolderBelow(int folder, const std::string& path);

} // namespace platform::fs
