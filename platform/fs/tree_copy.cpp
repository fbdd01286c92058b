#include "platform/fs/tree_copy.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/process_umask.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/single_entry_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::pair<dev_t, std::uint64_t> identity(const FileStat& stat) {
    return {stat.dev, stat.ino};
}

} // namespace

struct TreeCopier::Level {
    int source;
    const FileStat& sourceStat;
    int target;
    bool targetExisted;     // a folder that was there before: its entries may clash with ours
    std::string relative;   // of this folder inside the copied one, "" at the top
    FolderListing* listing; // Move: the source listing of this folder
};

TreeCopier::TreeCopier(ProgressMeter& meter, CopyPurpose purpose, Overwrite overwrite,
                       std::string shownSource, std::string shownTarget)
    : m_meter(meter), m_purpose(purpose), m_overwrite(overwrite), m_shownSource(std::move(shownSource)),
      m_shownTarget(std::move(shownTarget)), m_umask(processUmask()), m_uid(::geteuid()),
      m_ownership(purpose == CopyPurpose::Move ? Ownership::keepSource() : Ownership::ours()) {}

TreeCopier::~TreeCopier() = default;

std::string TreeCopier::shownSource(const std::string& relative) const {
    return relative.empty() ? m_shownSource : shownChild(m_shownSource, relative);
}

std::string TreeCopier::shownTarget(const std::string& relative) const {
    return relative.empty() ? m_shownTarget : shownChild(m_shownTarget, relative);
}

std::string TreeCopier::targetRelative(const std::string& relative) const {
    return m_rootPrefix + relative;
}

Result<void> TreeCopier::copyAsNewFolder(int source, const FileStat& sourceStat, int targetParent,
                                         const std::string& name) {
    m_root = TRY(worded(system::dup(targetParent)));
    m_rootPrefix = name + '/';
    m_sourceVolume = sourceStat.dev;
    m_sourceListing.mode = sourceStat.mode;
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source, sourceStat, m_shownSource));

    TRY_VOID(worded(system::mkdirat(targetParent, name.c_str(), 0700), "creating", m_shownTarget));
    m_created.emplace_back(name, true);
    UniqueFd target =
        TRY(worded(system::openat(targetParent, name.c_str(), kOpenFolder), "creating", m_shownTarget));

    m_ancestors.push_back(identity(sourceStat));
    Level top{source, sourceStat, target.get(), false, {}, &m_sourceListing};
    TRY_VOID(copyChildren(top));
    return keepAttributes(target.get(), sourceStat, SetMode::Yes, {});
}

Result<void> TreeCopier::copyIntoFolder(int source, const FileStat& sourceStat, int target) {
    m_root = TRY(worded(system::dup(target)));
    m_rootPrefix.clear();
    m_sourceVolume = sourceStat.dev;
    m_ancestors.push_back(identity(sourceStat));
    Level top{source, sourceStat, target, true, {}, &m_sourceListing};
    return copyChildren(top);
}

Result<void> TreeCopier::copyChildren(Level& level) {
    const std::string shown = shownSource(level.relative);
    DirReader reader = TRY(worded(DirReader::open(level.source), "reading", shown));
    while (const dirent* entry = TRY(worded(reader.next(), "reading", shown))) {
        if (m_meter.cancelRequested())
            return Error::cancelled();
        const std::string name = entry->d_name;
        unsigned char type = entry->d_type;
        FileStat stat;
        if (type == DT_UNKNOWN || (type != DT_DIR && type != DT_REG)) {
            stat = TRY(worded(system::fstatat(level.source, entry->d_name, AT_SYMLINK_NOFOLLOW), "reading",
                              shownSource(joined(level.relative, name))));
            type = S_ISDIR(stat.mode) ? DT_DIR : S_ISREG(stat.mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            TRY_VOID(copyFolder(level, name));
        else if (type == DT_REG)
            TRY_VOID(copyRegular(level, name));
        else
            TRY_VOID(copyLinkOrSpecial(level, name, stat));
        m_meter.addItem();
    }
    return {};
}

Result<void> TreeCopier::keepMoveable(Level& level, const FileStat& stat, const std::string& name) {
    if (m_purpose != CopyPurpose::Move)
        return {};
    const std::string shown = shownSource(joined(level.relative, name));
    if (stat.dev != m_sourceVolume || stat.mountRoot)
        return refusal(EBUSY, "a volume is mounted at " + quoted(shown));
    return checkEntryRemovable(level.sourceStat, stat, m_uid, shown);
}

Result<void> TreeCopier::copyFolder(Level& level, const std::string& name) {
    const std::string relative = joined(level.relative, name);
    UniqueFd source = TRY(
        worded(system::openat(level.source, name.c_str(), kOpenFolder), "reading", shownSource(relative)));
    const FileStat stat = TRY(worded(system::fstat(source.get()), "reading", shownSource(relative)));
    if (std::find(m_ancestors.begin(), m_ancestors.end(), identity(stat)) != m_ancestors.end())
        return refusal(ELOOP, quoted(shownSource(relative)) + " leads back to a folder that holds it");
    TRY_VOID(keepMoveable(level, stat, name));
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source.get(), stat, shownSource(relative)));

    UniqueFd target;
    bool targetExisted = false;
    if (level.targetExisted) {
        if (auto existing = system::fstatat(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW)) {
            if (!existing.value().isDir())
                return refusal(EEXIST, quoted(shownTarget(relative)) + " is not a folder");
            if (existing.value().sameFileAs(stat))
                return refusal(EINVAL, quoted(shownTarget(relative)) + " is the folder being copied");
            target = TRY(worded(system::openat(level.target, name.c_str(), kOpenFolder), "opening",
                                shownTarget(relative)));
            targetExisted = true;
        }
    }
    if (!targetExisted) {
        // Made private until its contents are in; it gets the source's bits at the end.
        TRY_VOID(
            worded(system::mkdirat(level.target, name.c_str(), 0700), "creating", shownTarget(relative)));
        if (level.targetExisted)
            m_created.emplace_back(targetRelative(relative), true);
        target = TRY(worded(system::openat(level.target, name.c_str(), kOpenFolder), "creating",
                            shownTarget(relative)));
    }

    FolderListing* listing = nullptr;
    if (m_purpose == CopyPurpose::Move) {
        level.listing->folders.push_back(FolderListing{name, stat.mode, {}, {}});
        listing = &level.listing->folders.back();
    }
    m_ancestors.push_back(identity(stat));
    Level inner{source.get(), stat, target.get(), targetExisted, relative, listing};
    Result<void> copied = copyChildren(inner);
    m_ancestors.pop_back();
    TRY_VOID(std::move(copied));
    if (targetExisted)
        return {}; // a folder that was there keeps its own mode and times
    return keepAttributes(target.get(), stat, SetMode::Yes, relative);
}

Result<void> TreeCopier::copyRegular(Level& level, const std::string& name) {
    const std::string relative = joined(level.relative, name);
    UniqueFd in =
        TRY(worded(system::openat(level.source, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY),
                   "reading", [&] { return shownSource(relative); }));
    const FileStat stat =
        TRY(worded(system::fstat(in.get()), "reading", [&] { return shownSource(relative); }));
    if (!stat.isRegular())
        return copyLinkOrSpecial(level, name, stat); // replaced since the folder was read
    TRY_VOID(keepMoveable(level, stat, name));

    const bool hardLinked = m_purpose == CopyPurpose::Move && stat.nlink > 1;
    if (hardLinked) {
        const auto seen = m_linkedFiles.find(identity(stat));
        if (seen != m_linkedFiles.end()) {
            const std::string& first = seen->second;
            const int root = m_root.get();
            (void)TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
                return system::linkat(root, first.c_str(), folder, entry, 0);
            }));
            level.listing->entries.push_back(name);
            return {};
        }
    }

    const mode_t mode = stat.mode & kKeptModeBits;
    UniqueFd direct;
    std::optional<ReplacingFile> replacing;
    auto made = system::openat(level.target, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (made) {
        direct = std::move(made).value();
        if (level.targetExisted)
            m_created.emplace_back(targetRelative(relative), false);
    } else if (made.error().code == EEXIST && level.targetExisted) {
        TRY_VOID(checkReplaceable(level, name, stat));
        replacing.emplace(TRY(worded(ReplacingFile::create(m_root.get(), targetRelative(relative), mode),
                                     "creating a file beside", shownTarget(relative))));
    } else {
        return systemFailure(made.error(), "creating", shownTarget(relative));
    }
    const int out = replacing ? replacing->fd() : direct.get();
    if (TRY(worded(copyFileData(in.get(), stat, out, m_method, replacing ? Writeback::Early : Writeback::Lazy,
                                m_meter),
                   "copying", [&] { return shownSource(relative); })) == CopyOutcome::Cancelled)
        return Error::cancelled();
    // The file was created with its mode; only bits the umask took need setting again.
    TRY_VOID(keepAttributes(out, stat, (mode & m_umask) ? SetMode::Yes : SetMode::No, relative));
    if (replacing) {
        // Set aside without its descriptor, so that a large merge does not run out of them; its content is
        // on disk before anything is renamed over an old file.
        TRY_VOID(
            worded(replacing->finish(Durability::Flushed), "writing", [&] { return shownTarget(relative); }));
        m_replacements.push_back(std::move(*replacing));
    } else {
        TRY_VOID(worded(system::close(direct), "writing", [&] { return shownTarget(relative); }));
    }

    if (hardLinked)
        m_linkedFiles.emplace(identity(stat), targetRelative(relative));
    if (level.listing)
        level.listing->entries.push_back(name);
    return {};
}

Result<void> TreeCopier::copyLinkOrSpecial(Level& level, const std::string& name, const FileStat& stat) {
    const std::string relative = joined(level.relative, name);
    TRY_VOID(keepMoveable(level, stat, name));
    std::string linkTarget;
    if (stat.isLink())
        linkTarget = TRY(worded(system::readlinkat(level.source, name.c_str(), stat.size), "reading",
                                shownSource(relative)));
    const Made made = TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
        return makeLike(folder, entry, stat, linkTarget);
    }));
    keepEntryAttributes(made.folder, made.name.c_str(), stat, m_ownership);
    if (level.listing)
        level.listing->entries.push_back(name);
    return {};
}

Result<void> TreeCopier::checkReplaceable(Level& level, const std::string& name, const FileStat& stat) {
    const std::string relative = joined(level.relative, name);
    const FileStat existing = TRY(worded(system::fstatat(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW),
                                         "reading", shownTarget(relative)));
    const std::string shown = quoted(shownTarget(relative));
    if (existing.isDir())
        return refusal(EEXIST, shown + " is a folder");
    if (m_overwrite == Overwrite::No)
        return refusal(EEXIST, shown + " is already there");
    if (existing.sameFileAs(stat))
        return refusal(EINVAL, shown + " is the file being copied");
    if (!existing.isLink() && !existing.ownerWritable())
        return refusal(EACCES, shown + " is read-only");
    return {};
}

Result<TreeCopier::Made> TreeCopier::createEntry(Level& level, const std::string& name, const FileStat& stat,
                                                 const ReplacingFile::Make& make) {
    const std::string relative = joined(level.relative, name);
    auto made = make(level.target, name.c_str());
    if (made) {
        if (level.targetExisted)
            m_created.emplace_back(targetRelative(relative), false);
        return Made{level.target, name};
    }
    if (made.error().code != EEXIST || !level.targetExisted)
        return systemFailure(made.error(), "creating", shownTarget(relative));
    TRY_VOID(checkReplaceable(level, name, stat));
    ReplacingFile replacing =
        TRY(worded(ReplacingFile::createEntry(m_root.get(), targetRelative(relative), make),
                   "creating a file beside", shownTarget(relative)));
    Made beside{m_root.get(), replacing.temporaryName()};
    m_replacements.push_back(std::move(replacing));
    return beside;
}

Result<void> TreeCopier::keepAttributes(int fd, const FileStat& stat, SetMode setMode,
                                        const std::string& relative) {
    return worded(platform::fs::keepAttributes(fd, stat, m_ownership, setMode),
                  "setting the permissions and times of", [&] { return shownTarget(relative); });
}

Result<void> TreeCopier::commit() {
    if (m_replacements.empty()) {
        m_created.clear();
        return {};
    }
    // Replacing existing files: each one's new content went to the disk when it was written, and each
    // folder that changed is flushed once, after the renames.
    std::set<std::string> folders;
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        ReplacingFile& replacing = m_replacements[i];
        const std::string name = replacing.name();
        if (auto put = replacing.commit(Replace::Yes, Durability::Batched); !put) {
            // Those already renamed are in place; rollback() removes the set-aside rest.
            m_replacements.erase(m_replacements.begin(), m_replacements.begin() + static_cast<long>(i + 1));
            return systemFailure(put.error(), "replacing",
                                 shownChild(m_shownTarget, name.substr(m_rootPrefix.size())));
        }
        folders.insert(name.substr(0, name.rfind('/') + 1));
    }
    m_replacements.clear();
    m_created.clear();
    for (const std::string& folder : folders)
        TRY_VOID(worded(flushFolderOf(m_root.get(), folder), "writing", m_shownTarget));
    return {};
}

void TreeCopier::rollback() {
    if (!m_root.valid())
        return;
    m_replacements.clear(); // each removes its set-aside file
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
        if (it->second)
            removeOwnTree(m_root.get(), it->first);
        else
            (void)system::unlinkat(m_root.get(), it->first.c_str(), 0);
    }
    m_created.clear();
}

FolderListing TreeCopier::takeSourceListing(const std::string& name) {
    m_sourceListing.name = name;
    return std::move(m_sourceListing);
}

} // namespace platform::fs
