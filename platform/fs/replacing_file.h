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
    // whose folders exist), with `mode` less the umask. `folder` stays the caller's and must stay open
    // until commit() or cancel().
    static SystemResult<ReplacingFile> create(int folder, std::string name, mode_t mode);
    // The same for an entry made in one call (a link, a pipe, a second name of a file already copied):
    // `make(folder, temporaryName)` makes it, failing with EEXIST when that name is taken.
    using Make = std::function<SystemResult<void>(int folder, const char* name)>;
    static SystemResult<ReplacingFile> createEntry(int folder, std::string name, const Make& make);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // The open file while it is written; -1 once finished, and for an entry made by createEntry().
    int fd() const { return m_file.get(); }
    const std::string& name() const { return m_name; }
    const std::string& temporaryName() const { return m_temporary; }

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

private:
    ReplacingFile(int folder, std::string name, std::string temporary, UniqueFd file);

    int m_folder = -1;
    std::string m_name;
    std::string m_temporary;
    UniqueFd m_file;
    std::optional<SystemError> m_failure;
    bool m_contentFlushed = false; // also true when there is no content of ours to flush
    bool m_pending = false;        // the temporary file exists and is ours to remove
};

// Renames `from` of `fromFolder` to `to` of `toFolder` unless something has that name already (EEXIST
// then, and nothing is replaced).
SystemResult<void> renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// Flushes the folder that holds `name` of `folder`, so that a rename made in it is on disk.
SystemResult<void> flushFolderOf(int folder, const std::string& name);

} // namespace platform::fs
