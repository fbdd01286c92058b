#pragma once
// Copying a folder tree as one undoable step. Entries are created with openat/mkdirat/symlinkat/mknodat
// relative to open folders, never through a shell; symbolic links are copied as links, never followed;
// permission bits and times are kept. What the copy creates is recorded, and an entry that replaces an
// existing one is first written beside it under a temporary name: commit() renames those over the old
// entries once everything is copied, rollback() removes whatever the copy made, so a failed or cancelled
// copy leaves the destination as it was.

#include "platform/core/result.h"
#include "platform/fs/copy_data.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/file_stat.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/progress_meter.h"
#include "platform/fs/tree_removal.h"
#include "platform/fs/unique_fd.h"

#include <QString>

#include <map>
#include <string>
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
    TreeCopier(ProgressMeter& meter, CopyPurpose purpose, Overwrite overwrite, QString shownSource,
               QString shownTarget);
    ~TreeCopier();
    TreeCopier(const TreeCopier&) = delete;
    TreeCopier& operator=(const TreeCopier&) = delete;

    // Copies the folder open as `source` (statx `sourceStat`) as the new folder `name` of `targetParent`.
    Result<void> copyAsNewFolder(int source, const FileStat& sourceStat, int targetParent,
                                 const std::string& name);
    // Copies the contents of the folder `source` into the existing folder `target`.
    Result<void> copyIntoFolder(int source, const FileStat& sourceStat, int target,
                                const FileStat& targetStat);

    // Puts the replacing entries in place. Call once the copy has succeeded.
    Result<void> commit();
    // Removes everything the copy created. Safe to call after a failure at any point.
    void rollback();

    // The source tree as copied (Move only), with `name` as the listing's root name.
    FolderListing takeSourceListing(const std::string& name);

private:
    struct Replacement {
        std::string folder; // relative to the root, "" for the root itself
        std::string temporary;
        std::string name;
    };
    struct Level; // the pair of folders being copied and where they stand

    Result<void> copyChildren(Level& level);
    Result<void> copyFolder(Level& level, const std::string& name);
    Result<void> copyRegular(Level& level, const std::string& name);
    Result<void> copyLinkOrSpecial(Level& level, const std::string& name, const FileStat& stat);
    // Creates an entry through `create(folderFd, name)` (0 or errno). In a folder that existed before,
    // an entry of that name is replaced (if allowed) by creating beside it and renaming at commit().
    // Returns the name created under.
    template <class Create>
    Result<std::string> createEntry(Level& level, const std::string& name, const FileStat& stat,
                                    Create create);
    Result<void> keepAttributes(int fd, const FileStat& stat, SetMode setMode, const QString& shown);
    const Ownership& ownership() const { return m_ownership; }
    // Move: the source entry can be removed once copied.
    Result<void> keepMoveable(Level& level, const FileStat& stat, const std::string& name);

    QString shownSource(const std::string& relative) const;
    QString shownTarget(const std::string& relative) const;
    std::string targetRelative(const std::string& relative) const;

    ProgressMeter& m_meter;
    CopyPurpose m_purpose;
    Overwrite m_overwrite;
    QString m_shownSource;
    QString m_shownTarget;
    CopyMethod m_method = CopyMethod::KernelCopy;
    mode_t m_umask;
    uid_t m_uid;
    Ownership m_ownership;

    UniqueFd m_root;          // the folder that the recorded relative paths start from
    std::string m_rootPrefix; // "name/" when copying as a new folder, "" when copying into one
    std::vector<std::pair<std::string, bool>> m_created; // relative path, is a folder
    std::vector<Replacement> m_replacements;
    std::vector<std::pair<dev_t, std::uint64_t>> m_ancestors; // source folders being copied, for loops
    dev_t m_sourceVolume = 0;
    std::map<std::pair<dev_t, std::uint64_t>, std::string> m_linkedFiles; // Move: hard links seen
    FolderListing m_sourceListing;
};

} // namespace platform::fs
