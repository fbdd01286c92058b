#include "platform/fs/tree_copy.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/process_umask.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/run_mark.h"
#include "platform/fs/single_entry_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
// Levels whose pair of folders stays open while copying; shallower ones are reopened from the level
// below on the way back, so a tree of any depth needs no more descriptors than this.
constexpr std::size_t kMostOpenLevels = 32;
// The same for each worker of a pool, so that all of them together stay well within the default
// limit of 1,024 descriptors.
constexpr std::size_t kMostOpenLevelsOfAWorker = 8;
// Files replacing others that are flushed one by one, by each copier; the rest by one flush of the volume.
constexpr unsigned kFlushEachUpTo = 16;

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
    FileStat targetStat;    // when it existed
    std::string relative;   // of this folder inside the copied one, "" at the top
    FolderListing* listing; // Move: the source listing of this folder
    // The folders of a level below the top (the caller holds the top's); closed while the copy is far
    // below, and reopened as "..", checked to be these very folders, on the way back.
    UniqueFd ownedSource{};
    UniqueFd ownedTarget{};
    FileStat targetIdentity{};
};

TreeCopier::TreeCopier(ProgressMeter& meter, CopyPurpose purpose, Overwrite overwrite,
                       std::string shownSource, std::string shownTarget)
    : m_meter(meter), m_purpose(purpose), m_overwrite(overwrite), m_shownSource(std::move(shownSource)),
      m_shownTarget(std::move(shownTarget)), m_umask(processUmask()), m_uid(::geteuid()),
      m_ownership(purpose == CopyPurpose::Move ? Ownership::keepSource() : Ownership::ours()),
      m_mostOpenLevels(kMostOpenLevels) {}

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

std::string TreeCopier::folderPathOf(const Level& level) const {
    const std::string path = targetRelative(level.relative);
    return path.empty() || path.back() == '/' ? path : path + '/';
}

Result<void> TreeCopier::copyAsNewFolder(int source, const FileStat& sourceStat, int targetParent,
                                         const std::string& name) {
    m_root = TRY(worded(system::dup(targetParent)));
    m_rootPrefix = name + '/';
    m_sourceVolume = sourceStat.dev;
    m_sourceListing.mode = sourceStat.mode;
    m_sourceListing.dev = sourceStat.dev;
    m_sourceListing.ino = sourceStat.ino;
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source, sourceStat, m_shownSource));

    const FileStat parentStat = TRY(worded(system::fstat(targetParent), "creating", m_shownTarget));
    TRY_VOID(worded(system::mkdirat(targetParent, name.c_str(), 0700), "creating", m_shownTarget));
    auto target = system::openat(targetParent, name.c_str(), kOpenFolder);
    if (target)
        if (auto made = system::fstat(target.value().get()))
            m_newFolder = made.value();
    if (!target || !m_newFolder.isDir()) {
        // Made, but no longer to be found as made: leave it rather than remove what took its place.
        return refusal(ENOENT, quoted(m_shownTarget) + " was replaced by something else while the copy ran");
    }
    // Until it has its own name, a run that ends part-way leaves it as a leftover that only we can prove ours.
    markAsOurs(target.value().get(), name);
    m_created.push_back({name, true, parentStat, m_newFolder});

    m_ancestors.push_back(identity(sourceStat));
    Level top{source, sourceStat, target.value().get(), false, {}, {}, &m_sourceListing};
    Result<void> copied = copyWithPool(top);
    TRY_VOID(std::move(copied));
    TRY_VOID(keepAttributes(target.value().get(), sourceStat, SetMode::Yes, {}));
    m_newFolderFd = std::move(target).value();
    return {};
}

void TreeCopier::settleNewFolder() {
    if (m_newFolderFd.valid())
        unmark(m_newFolderFd.get());
    m_newFolderFd.reset();
}

Result<void> TreeCopier::copyIntoFolder(int source, const FileStat& sourceStat, int target) {
    m_root = TRY(worded(system::dup(target)));
    m_rootPrefix.clear();
    m_sourceVolume = sourceStat.dev;
    m_ancestors.push_back(identity(sourceStat));
    const FileStat targetStat = TRY(worded(system::fstat(target), "opening", m_shownTarget));
    Level top{source, sourceStat, target, true, targetStat, {}, &m_sourceListing};
    return copyWithPool(top);
}

Result<void> TreeCopier::copyWithPool(Level& top) {
    // The pool's workers copy some of the folders while this thread walks on.
    const unsigned workers = treeWorkers(top.source, top.target);
    Result<void> copied;
    {
        WorkPool pool(workers, 2 * static_cast<std::size_t>(workers));
        m_pool = &pool;
        m_workers.resize(workers);
        copied = copyChildren(top);
        if (!copied)
            pool.stop();
        Result<void> pooled = pool.finish(m_meter);
        // This thread's own failure came first in the walk; a cancellation tells nothing of the pool's.
        if (copied || copied.error().isCancelled())
            copied = std::move(pooled);
        m_pool = nullptr;
    }
    // What the workers made in folders that were there, and their files waiting to replace others,
    // are this copier's to put in place or to undo.
    for (std::unique_ptr<TreeCopier>& worker : m_workers) {
        if (!worker)
            continue;
        m_created.insert(m_created.end(), std::make_move_iterator(worker->m_created.begin()),
                         std::make_move_iterator(worker->m_created.end()));
        worker->m_created.clear();
        m_replacements.insert(m_replacements.end(), std::make_move_iterator(worker->m_replacements.begin()),
                              std::make_move_iterator(worker->m_replacements.end()));
        worker->m_replacements.clear();
        m_flushVolume = m_flushVolume || worker->m_flushVolume;
    }
    m_workers.clear();
    return copied;
}

// A folder being copied, with the entries of its source still to copy.
struct TreeCopier::Frame {
    FileStat sourceStat;
    std::optional<Level> owned; // below the top; the top level is the caller's
    Level* level = nullptr;
    std::vector<std::pair<std::string, unsigned char>> entries;
    std::size_t next = 0;
};

// Depth first without recursion, so that no depth exhausts the stack; only the deepest
// kMostOpenLevels levels keep their folders open.
Result<void> TreeCopier::copyChildren(Level& top) {
    const std::size_t ancestors = m_ancestors.size();
    std::vector<std::unique_ptr<Frame>> frames;
    Result<void> copied = [&]() -> Result<void> {
        frames.push_back(std::make_unique<Frame>());
        frames.back()->level = &top;
        TRY_VOID(listEntries(*frames.back()));
        m_open.assign(1, &top);
        while (true) {
            Frame& frame = *frames.back();
            Level& level = *frame.level;
            if (frame.next == frame.entries.size()) {
                if (frames.size() == 1)
                    return {};
                const std::unique_ptr<Frame> done = std::move(frames.back());
                frames.pop_back();
                m_open.pop_back();
                m_ancestors.pop_back();
                TRY_VOID(leaveFolder(*frames.back()->level, *done->level));
                m_meter.addItem();
                continue;
            }
            const auto& [name, listedType] = frame.entries[frame.next++];
            if (m_pool) {
                if (m_pool->stopping())
                    return Error::cancelled();
                if (!m_workers.empty())
                    m_pool->report(m_meter); // this thread is the one that tells the Progress
            }
            if (m_meter.cancelRequested())
                return Error::cancelled();
            unsigned char type = listedType;
            FileStat stat;
            if (type == DT_UNKNOWN || (type != DT_DIR && type != DT_REG)) {
                stat = TRY(worded(system::fstatat(level.source, name.c_str(), AT_SYMLINK_NOFOLLOW), "reading",
                                  shownSource(joined(level.relative, name))));
                type = S_ISDIR(stat.mode) ? DT_DIR : S_ISREG(stat.mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                auto child = std::make_unique<Frame>();
                TRY_VOID(enterFolder(level, name, *child));
                if (handOut(child))
                    continue;
                frames.push_back(std::move(child));
                m_open.push_back(frames.back()->level);
                if (m_open.size() > m_mostOpenLevels) {
                    Level& far = *m_open[m_open.size() - 1 - m_mostOpenLevels];
                    if (far.ownedSource.valid()) {
                        far.ownedSource.reset();
                        far.ownedTarget.reset();
                        far.source = far.target = -1;
                    }
                }
                TRY_VOID(listEntries(*frames.back()));
                continue;
            }
            if (type == DT_REG)
                TRY_VOID(copyRegular(level, name));
            else
                TRY_VOID(copyLinkOrSpecial(level, name, stat));
            m_meter.addItem();
        }
    }();
    m_open.clear();
    m_ancestors.resize(ancestors);
    return copied;
}

bool TreeCopier::handOut(std::unique_ptr<Frame>& frame) {
    if (!m_pool)
        return false;
    auto piece = std::make_shared<std::unique_ptr<Frame>>(std::move(frame));
    auto ancestors = std::make_shared<std::vector<std::pair<dev_t, std::uint64_t>>>(m_ancestors);
    TreeCopier* owner = m_parent ? m_parent : this; // the copier whose pool it is
    const bool taken = m_pool->offer([owner, piece, ancestors](unsigned worker, ProgressMeter& meter) {
        return owner->workerCopier(worker, meter).copyHandedOut(**piece, std::move(*ancestors));
    });
    if (!taken) {
        frame = std::move(*piece);
        return false;
    }
    m_ancestors.pop_back(); // entered by enterFolder(), and walked by another thread
    return true;
}

TreeCopier& TreeCopier::workerCopier(unsigned worker, ProgressMeter& meter) {
    std::unique_ptr<TreeCopier>& copier = m_workers[worker];
    if (!copier) {
        copier = std::make_unique<TreeCopier>(meter, m_purpose, m_overwrite, m_shownSource, m_shownTarget);
        copier->m_parent = this;
        copier->m_root = std::move(system::dup(m_root.get())).value();
        copier->m_rootPrefix = m_rootPrefix;
        copier->m_sourceVolume = m_sourceVolume;
        copier->m_links = m_links;
        copier->m_pool = m_pool;
        copier->m_mostOpenLevels = kMostOpenLevelsOfAWorker;
    }
    return *copier;
}

Result<void> TreeCopier::copyHandedOut(Frame& frame, std::vector<std::pair<dev_t, std::uint64_t>> ancestors) {
    m_ancestors = std::move(ancestors);
    Level& level = *frame.level;
    TRY_VOID(copyChildren(level));
    if (!level.targetExisted) // a folder that was there keeps its own mode and times
        TRY_VOID(keepAttributes(level.target, frame.sourceStat, SetMode::Yes, level.relative));
    m_meter.addItem();
    return {};
}

Result<void> TreeCopier::listEntries(Frame& frame) {
    // Read whole before going down, so that no level above holds its folder's stream open.
    const std::string shown = shownSource(frame.level->relative);
    DirReader reader = TRY(worded(DirReader::open(frame.level->source), "reading", shown));
    while (const dirent* entry = TRY(worded(reader.next(), "reading", shown)))
        frame.entries.emplace_back(entry->d_name, entry->d_type);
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

Result<void> TreeCopier::enterFolder(Level& level, const std::string& name, Frame& frame) {
    const std::string relative = joined(level.relative, name);
    UniqueFd source = TRY(
        worded(system::openat(level.source, name.c_str(), kOpenFolder), "reading", shownSource(relative)));
    frame.sourceStat = TRY(worded(system::fstat(source.get()), "reading", shownSource(relative)));
    const FileStat& stat = frame.sourceStat;
    if (std::find(m_ancestors.begin(), m_ancestors.end(), identity(stat)) != m_ancestors.end())
        return refusal(ELOOP, quoted(shownSource(relative)) + " leads back to a folder that holds it");
    TRY_VOID(keepMoveable(level, stat, name));
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source.get(), stat, shownSource(relative)));

    UniqueFd target;
    bool targetExisted = false;
    FileStat targetStat;
    FileStat targetIdentity;
    if (level.targetExisted) {
        if (auto existing = system::fstatat(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW)) {
            if (!existing.value().isDir())
                return refusal(EEXIST, quoted(shownTarget(relative)) + " is not a folder");
            if (existing.value().sameFileAs(stat))
                return refusal(EINVAL, quoted(shownTarget(relative)) + " is the folder being copied");
            target = TRY(worded(system::openat(level.target, name.c_str(), kOpenFolder), "opening",
                                shownTarget(relative)));
            targetStat = TRY(worded(system::fstat(target.get()), "opening", shownTarget(relative)));
            targetExisted = true;
        }
    }
    if (!targetExisted) {
        // Made private until its contents are in; it gets the source's bits at the end.
        TRY_VOID(
            worded(system::mkdirat(level.target, name.c_str(), 0700), "creating", shownTarget(relative)));
        target = TRY(worded(system::openat(level.target, name.c_str(), kOpenFolder), "creating",
                            shownTarget(relative)));
        targetIdentity = TRY(worded(system::fstat(target.get()), "creating", shownTarget(relative)));
        if (level.targetExisted)
            m_created.push_back({targetRelative(relative), true, level.targetStat, targetIdentity});
    } else {
        targetIdentity = targetStat;
    }

    FolderListing* listing = nullptr;
    if (m_purpose == CopyPurpose::Move) {
        level.listing->folders.push_back(FolderListing{name, stat.mode, stat.dev, stat.ino, {}, {}, {}, 0});
        listing = &level.listing->folders.back();
    }
    m_ancestors.push_back(identity(stat));
    const int sourceFd = source.get();
    const int targetFd = target.get();
    frame.level = &frame.owned.emplace(Level{sourceFd, stat, targetFd, targetExisted, targetStat, relative,
                                             listing, std::move(source), std::move(target), targetIdentity});
    return {};
}

Result<void> TreeCopier::leaveFolder(Level& level, Level& inner) {
    if (level.source < 0)
        TRY_VOID(reopenFromBelow(level, inner));
    if (inner.targetExisted)
        return {}; // a folder that was there keeps its own mode and times
    return keepAttributes(inner.target, inner.sourceStat, SetMode::Yes, inner.relative);
}

Result<void> TreeCopier::reopenFromBelow(Level& level, const Level& below) {
    const auto reopen = [](int child, const FileStat& expected, const std::string& shown) -> Result<UniqueFd> {
        auto fd = system::openat(child, "..", kOpenFolder);
        if (!fd)
            return systemFailure(fd.error(), "opening", shown);
        const FileStat stat = TRY(worded(system::fstat(fd.value().get()), "opening", shown));
        if (!stat.isDir() || !stat.sameFileAs(expected))
            return refusal(ENOENT, quoted(shown) + " was replaced by something else while the copy ran");
        return std::move(fd).value();
    };
    level.ownedSource = TRY(reopen(below.source, level.sourceStat, shownSource(level.relative)));
    level.ownedTarget = TRY(reopen(below.target, level.targetIdentity, shownTarget(level.relative)));
    level.source = level.ownedSource.get();
    level.target = level.ownedTarget.get();
    return {};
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
    // Held until the first of a file's names is recorded, so that two threads never both copy it.
    std::unique_lock<std::mutex> linking;
    if (hardLinked) {
        linking = std::unique_lock(m_links->lock);
        const auto seen = m_links->paths.find(identity(stat));
        if (seen != m_links->paths.end()) {
            const std::string& first = seen->second;
            const int root = m_root.get();
            (void)TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
                return system::linkat(root, first.c_str(), folder, entry, 0);
            }));
            level.listing->entries.push_back(name);
            level.listing->stamps.push_back(EntryStamp::of(stat));
            return {};
        }
    }

    const mode_t mode = stat.mode & kKeptModeBits;
    UniqueFd direct;
    std::optional<ReplacingFile> replacing;
    Replace replaces = Replace::No;
    if (level.targetExisted) {
        // In a folder that was there before, a new file too is written under a temporary name and takes
        // its own at commit(), so that a run killed part-way leaves no file that looks complete there.
        // (Inside a folder the copy made, the folder's own temporary name does that for all.)
        auto existing = system::fstatat(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW);
        if (existing) {
            TRY_VOID(checkReplaceable(level, name, stat, &existing.value()));
            replaces = Replace::Yes;
        } else if (existing.error().code != ENOENT) {
            return systemFailure(existing.error(), "reading", shownTarget(relative));
        }
        replacing.emplace(TRY(worded(ReplacingFile::create(level.target, name, mode), "creating a file beside",
                                     shownTarget(relative))));
    } else {
        direct = TRY(worded(system::openat(level.target, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode),
                            "creating", [&] { return shownTarget(relative); }));
    }
    if (hardLinked) {
        m_links->paths.emplace(identity(stat), targetRelative(relative));
        linking.unlock();
    }
    const int out = replacing ? replacing->fd() : direct.get();
    // A few replacing files are flushed each; past that, one flush of the volume before the first
    // exchange costs far less than one per file, and has every new content on the disk all the same.
    const bool early = replaces == Replace::Yes && m_flushedEach < kFlushEachUpTo;
    if (early)
        ++m_flushedEach;
    else if (replaces == Replace::Yes)
        m_flushVolume = true;
    // A file that replaces another must be on the disk before the first exchange: its writing starts at
    // once, so that the flush then has little left to wait for.
    const Writeback writeback = replaces == Replace::Yes ? Writeback::Early : Writeback::Lazy;
    if (TRY(worded(copyFileData(in.get(), stat, out, m_method, writeback, m_meter), "copying",
                   [&] { return shownSource(relative); })) == CopyOutcome::Cancelled)
        return Error::cancelled();
    // The file was created with its mode; only bits the umask took need setting again.
    TRY_VOID(keepAttributes(out, stat, (mode & m_umask) ? SetMode::Yes : SetMode::No, relative));
    if (replacing) {
        // Set aside without its descriptor, so that a large merge does not run out of them; its content is
        // on disk before anything is renamed over an old file.
        TRY_VOID(worded(replacing->finish(early ? Durability::Flushed : Durability::Unflushed), "writing",
                        [&] { return shownTarget(relative); }));
        m_replacements.push_back({std::move(*replacing), replaces, level.targetStat, folderPathOf(level)});
    } else {
        TRY_VOID(worded(system::close(direct), "writing", [&] { return shownTarget(relative); }));
    }

    if (level.listing) {
        level.listing->entries.push_back(name);
        level.listing->stamps.push_back(EntryStamp::of(stat));
    }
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
    if (level.listing) {
        level.listing->entries.push_back(name);
        level.listing->stamps.push_back(EntryStamp::of(stat));
    }
    return {};
}

Result<void> TreeCopier::checkReplaceable(Level& level, const std::string& name, const FileStat& stat,
                                          const FileStat* known) {
    const std::string relative = joined(level.relative, name);
    const FileStat existing = known ? *known
                                    : TRY(worded(system::fstatat(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW),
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
            recordCreated(level, targetRelative(relative), false);
        return Made{level.target, name};
    }
    if (made.error().code != EEXIST || !level.targetExisted)
        return systemFailure(made.error(), "creating", shownTarget(relative));
    TRY_VOID(checkReplaceable(level, name, stat));
    ReplacingFile replacing = TRY(worded(ReplacingFile::createEntry(level.target, name, make),
                                         "creating a file beside", shownTarget(relative)));
    Made beside{level.target, replacing.temporaryName()};
    m_replacements.push_back({std::move(replacing), Replace::Yes, level.targetStat, folderPathOf(level)});
    return beside;
}

Result<void> TreeCopier::keepAttributes(int fd, const FileStat& stat, SetMode setMode,
                                        const std::string& relative) {
    return worded(platform::fs::keepAttributes(fd, stat, m_ownership, setMode),
                  "setting the permissions and times of", [&] { return shownTarget(relative); });
}

void TreeCopier::recordCreated(const Level& level, const std::string& relative, bool isFolder) {
    m_created.push_back({relative, isFolder, level.targetStat, {}});
}

FolderListing TreeCopier::takeSourceListing(const std::string& name) {
    m_sourceListing.name = name;
    return std::move(m_sourceListing);
}

} // namespace platform::fs
