#pragma once
// Copying a folder tree as one undoable step. Entries are created with openat/mkdirat/symlinkat/mknodat
// relative to open folders, never through a shell; symbolic links are copied as links, never followed;
// permission bits and times are kept. What the copy creates is recorded, and an entry that replaces an
// existing one is a ReplacingFile beside it, flushed to the disk: commit() puts those in place once
// everything is copied (and flushes their folders), rollback() removes whatever the copy made, so
// a failed or cancelled copy leaves the destination as it was.

#include "platform/core/result.h"
#include "platform/fs/copy_data.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/replacing_file.h"
#include "platform/fs/tree_removal.h"
#include "platform/fs/unique_fd.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::fs {

enum class CopyPurpose {
    Copy,
    // The source goes once the copy is complete: every source entry must be removable, no volume may be
    // mounted inside it, owners and hard links are kept, and the source is listed for removal.
    Move,
};

class TreeCopier {
public:
    TreeCopier(ProgressMeter& meter, CopyPurpose purpose, Overwrite overwrite, std::string shownSource,
               std::string shownTarget);
    ~TreeCopier();
    TreeCopier(const TreeCopier&) = delete;
    TreeCopier& operator=(const TreeCopier&) = delete;

    // Copies the folder open as `source` (statx `sourceStat`) as the new folder `name` of `targetParent`.
    Result<void> copyAsNewFolder(int source, const FileStat& sourceStat, int targetParent,
                                 const std::string& name);
    // Copies the contents of the folder `source` into the existing folder `target`.
    Result<void> copyIntoFolder(int source, const FileStat& sourceStat, int target);

    // Puts the replacing entries in place. Call once the copy has succeeded.
    Result<void> commit();
    // Removes everything the copy created. Safe to call after a failure at any point.
    void rollback();

    // The source tree as copied (Move only), with `name` as the listing's root name.
    FolderListing takeSourceListing(const std::string& name);

private:
    struct Level; // the pair of folders being copied and where they stand
    // Where an entry was made: its folder and its name there.
    struct Made {
        int folder;
        std::string name;
    };

    Result<void> copyChildren(Level& level);
    Result<void> copyFolder(Level& level, const std::string& name);
    Result<void> copyRegular(Level& level, const std::string& name);
    Result<void> copyLinkOrSpecial(Level& level, const std::string& name, const FileStat& stat);
    // Makes an entry through `make(folderFd, name)`. In a folder that existed before, an entry of that
    // name is replaced (if allowed) by a ReplacingFile beside it, put in place at commit().
    Result<Made> createEntry(Level& level, const std::string& name, const FileStat& stat,
                             const ReplacingFile::Make& make);
    // The existing entry `name` of `level`'s target may be replaced by a copy of `stat`.
    Result<void> checkReplaceable(Level& level, const std::string& name, const FileStat& stat);
    // For the copy at `relative` ("" for the top folder).
    Result<void> keepAttributes(int fd, const FileStat& stat, SetMode setMode, const std::string& relative);
    // Move: the source entry can be removed once copied.
    Result<void> keepMoveable(Level& level, const FileStat& stat, const std::string& name);

    std::string shownSource(const std::string& relative) const;
    std::string shownTarget(const std::string& relative) const;
    std::string targetRelative(const std::string& relative) const;

    ProgressMeter& m_meter;
    CopyPurpose m_purpose;
    Overwrite m_overwrite;
    std::string m_shownSource;
    std::string m_shownTarget;
    CopyMethod m_method = CopyMethod::KernelCopy;
    mode_t m_umask;
    uid_t m_uid;
    Ownership m_ownership;

    UniqueFd m_root;          // the folder that the recorded relative paths start from
    std::string m_rootPrefix; // "name/" when copying as a new folder, "" when copying into one
    std::vector<std::pair<std::string, bool>> m_created; // relative path, is a folder
    std::vector<ReplacingFile> m_replacements;
    std::vector<std::pair<dev_t, std::uint64_t>> m_ancestors; // source folders being copied, for loops
    dev_t m_sourceVolume = 0;
    std::map<std::pair<dev_t, std::uint64_t>, std::string> m_linkedFiles; // Move: hard links seen
    FolderListing m_sourceListing;
};

} // namespace platform::fs
