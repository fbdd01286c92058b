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
#include "platform/fs/work_pool.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // The folder copyAsNewFolder() made.
    const FileStat& newFolder() const { return m_newFolder; }
    // Once that folder has its own name: it is no longer a temporary entry of ours.
    void settleNewFolder();

private:
    struct Level; // the pair of folders being copied and where they stand
    // Where an entry was made: its folder and its name there.
    struct Made {
        int folder;
        std::string name;
    };
    // An entry the copy made in a folder that was there before, for rollback(): where it is, below
    // m_root, and which folders it and its parent were, so that the undo finds exactly these.
    struct Created {
        std::string relative;
        bool isFolder;
        FileStat parent;
        FileStat self;
    };
    void recordCreated(const Level& level, const std::string& relative, bool isFolder);

    struct Frame; // a level of the walk and the entries it has still to copy
    Result<void> copyChildren(Level& top);
    // copyChildren() with a pool of workers for the folders below `top`.
    Result<void> copyWithPool(Level& top);
    // Copies the tree below `frame`'s level, whose folder the copy made, on whatever thread takes it.
    Result<void> copyHandedOut(Frame& frame, std::vector<std::pair<dev_t, std::uint64_t>> ancestors);
    // Offers the pool the copy of the folder just entered as `frame`; false when this thread goes on.
    bool handOut(std::unique_ptr<Frame>& frame);
    // The copier of pool worker `worker`, made on its first piece.
    TreeCopier& workerCopier(unsigned worker, ProgressMeter& meter);
    Result<void> listEntries(Frame& frame);
    // Opens or makes the target of the source folder `name` of `level`, as the level `frame` below it.
    Result<void> enterFolder(Level& level, const std::string& name, Frame& frame);
    // Once `inner`, the level below `level`, is copied: gives it the source's mode and times.
    Result<void> leaveFolder(Level& level, Level& inner);
    // Reopens the folders of `level`, closed while the copy was deeper, from those of the level below.
    Result<void> reopenFromBelow(Level& level, const Level& below);
    Result<void> copyRegular(Level& level, const std::string& name);
    Result<void> copyLinkOrSpecial(Level& level, const std::string& name, const FileStat& stat);
    // Makes an entry through `make(folderFd, name)`. In a folder that existed before, an entry of that
    // name is replaced (if allowed) by a ReplacingFile beside it, put in place at commit().
    Result<Made> createEntry(Level& level, const std::string& name, const FileStat& stat,
                             const ReplacingFile::Make& make);
    // The existing entry `name` of `level`'s target (statx `known`, if read already) may be replaced by
    // a copy of `stat`.
    Result<void> checkReplaceable(Level& level, const std::string& name, const FileStat& stat,
                                  const FileStat* known = nullptr);
    // For the copy at `relative` ("" for the top folder).
    Result<void> keepAttributes(int fd, const FileStat& stat, SetMode setMode, const std::string& relative);
    // Move: the source entry can be removed once copied.
    Result<void> keepMoveable(Level& level, const FileStat& stat, const std::string& name);

    std::string shownSource(const std::string& relative) const;
    std::string shownTarget(const std::string& relative) const;
    std::string targetRelative(const std::string& relative) const;
    // The target folder of `level` below m_root: "" or ending in "/".
    std::string folderPathOf(const Level& level) const;

    ProgressMeter& m_meter;
    CopyPurpose m_purpose;
    Overwrite m_overwrite;
    std::string m_shownSource;
    std::string m_shownTarget;
    CopyMethod m_method = CopyMethod::Clone;
    mode_t m_umask;
    uid_t m_uid;
    Ownership m_ownership;

    UniqueFd m_root;          // the folder that the recorded relative paths start from
    std::string m_rootPrefix; // "name/" when copying as a new folder, "" when copying into one
    std::vector<Created> m_created;
    // Files that take their names at commit(): over an old entry (Replace::Yes) or a free name.
    struct Replacement {
        ReplacingFile file;
        Replace replace;
        FileStat folder;        // the folder that holds it, as it was when the copy went in
        std::string folderPath; // that folder below m_root, "" or ending in "/"
        // The entry below m_root, for messages.
        std::string relative() const { return folderPath + file.name().substr(file.name().rfind('/') + 1); }
    };
    // Rebinds `replacement` to the folder that holds it, reached afresh from m_root one component at a
    // time; false when that folder is no longer the one the copy wrote in.
    bool reach(Replacement& replacement);
    void dropReplacements();
    using FolderRunWork =
        std::function<void(std::size_t first, std::size_t end, const std::optional<UniqueFd>& folder)>;
    void forEachFolderRun(const FolderRunWork& work);
    UniqueFd m_reached;       // the folder reach() last opened, and its path below m_root
    std::string m_reachedPath;
    std::vector<Replacement> m_replacements;
    std::vector<std::pair<dev_t, std::uint64_t>> m_ancestors; // source folders being copied, for loops
    std::vector<Level*> m_open; // the levels being copied, top first
    dev_t m_sourceVolume = 0;
    // Move: hard links seen, by all the copiers of one operation.
    struct Links {
        std::mutex lock;
        std::map<std::pair<dev_t, std::uint64_t>, std::string> paths;
    };
    std::shared_ptr<Links> m_links = std::make_shared<Links>();
    // Set while a pool copies parts of a new tree: the pool, and each worker's copier.
    WorkPool* m_pool = nullptr;
    TreeCopier* m_parent = nullptr; // of a worker's copier
    std::vector<std::unique_ptr<TreeCopier>> m_workers;
    std::size_t m_mostOpenLevels;
    unsigned m_flushedEach = 0;  // replacing files flushed one by one so far
    bool m_flushVolume = false;  // others were not: the volume is flushed before they replace anything
    FolderListing m_sourceListing;
    FileStat m_newFolder;
    UniqueFd m_newFolderFd;
};

} // namespace platform::fs
