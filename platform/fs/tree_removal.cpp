#include "platform/fs/tree_removal.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/replace_journal.h"
#include "platform/fs/run_mark.h"
#include "platform/fs/temporary_name.h"
#include "platform/fs/unique_fd.h"
#include "platform/fs/work_pool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace platform::fs {

bool EntryStamp::matches(const FileStat& stat) const {
    return stat.ino == ino && stat.size == size && stat.mtime.tv_sec == mtime.tv_sec &&
           stat.mtime.tv_nsec == mtime.tv_nsec &&
           (linked || (stat.ctime.tv_sec == ctime.tv_sec && stat.ctime.tv_nsec == ctime.tv_nsec));
}

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders held open at once while walking a tree; deeper ones are reopened from their child.
constexpr std::size_t kMostOpenFolders = 48;

Error readOnly(std::string_view shown) {
    return refusal(EACCES, quoted(shown) + " is read-only");
}

Error notTheListedFolder(std::string_view shown) {
    return refusal(ENOENT, quoted(shown) + " was replaced by something else while the operation ran");
}

bool isListed(const FileStat& stat, const FolderListing& listing) {
    return stat.isDir() && stat.dev == listing.dev && stat.ino == listing.ino;
}

// Opens the folder `name` of `parent` (or its parent, for "..") only if it is the folder `listing` was
// made from: never through a link, never another folder put in its place.
Result<UniqueFd> openListed(int parent, const char* name, const FolderListing& listing, std::string_view shown) {
    auto fd = system::openat(parent, name, kOpenFolder);
    if (!fd) {
        if (fd.error().code == ELOOP || fd.error().code == ENOTDIR)
            return notTheListedFolder(shown);
        return systemFailure(fd.error(), "opening", shown);
    }
    const FileStat stat = TRY(worded(system::fstat(fd.value().get()), "opening", shown));
    if (!isListed(stat, listing))
        return notTheListedFolder(shown);
    return std::move(fd).value();
}

using Visit = std::function<Result<void>(int fd, FolderListing& listing, const std::string& shown)>;
// Offered each folder before the walk enters it, with its parent open as `parentFd`: true when another
// thread takes that folder and everything below it, which the walk then passes over.
using HandOff = std::function<bool(int parentFd, FolderListing& folder, const std::string& shown)>;

// Walks the tree below the folder `root.name` of `parentFd` depth first, calling `enter` on each folder
// before the folders below it and `leave` after them. `enter` may fill the folder's listing (its
// folders are walked afterwards). `intoLeaves` false skips folders that hold no folders. At most
// `mostOpen` folders are held open at once.
Result<void> walkListed(int parentFd, FolderListing& root, std::string shown, const Visit& enter,
                        const Visit& leave, bool intoLeaves = true, const HandOff& handOff = {},
                        std::size_t mostOpen = kMostOpenFolders) {
    struct Frame {
        FolderListing* listing;
        UniqueFd fd;
        std::size_t shownBefore; // the length of the parent's shown path
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, TRY(openListed(parentFd, root.name.c_str(), root, shown)), shown.size()});
    std::size_t open = 1; // the open frames are always the topmost ones
    if (enter)
        TRY_VOID(enter(stack.back().fd.get(), root, shown));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.listing->folders.size()) {
            FolderListing& child = top.listing->folders[top.next++];
            if (!intoLeaves && child.folders.empty())
                continue;
            const std::size_t before = shown.size();
            shown = shownChild(shown, child.name);
            if (handOff && handOff(top.fd.get(), child, shown)) {
                shown.resize(before);
                continue;
            }
            UniqueFd fd = TRY(openListed(top.fd.get(), child.name.c_str(), child, shown));
            if (enter)
                TRY_VOID(enter(fd.get(), child, shown));
            if (open == mostOpen) {
                stack[stack.size() - open].fd.reset();
                --open;
            }
            stack.push_back({&child, std::move(fd), before});
            ++open;
            continue;
        }
        if (leave)
            TRY_VOID(leave(top.fd.get(), *top.listing, shown));
        if (stack.size() > 1) {
            Frame& parent = stack[stack.size() - 2];
            const std::size_t before = top.shownBefore;
            if (!parent.fd.valid()) {
                parent.fd = TRY(openListed(top.fd.get(), "..", *parent.listing, shown.substr(0, before)));
                ++open;
            }
            shown.resize(before);
        }
        stack.pop_back();
        --open;
    }
    return {};
}

struct ListingRules {
    dev_t volume; // entries on another volume are refused
    Force force;
    uid_t me;
};

// Reads one folder's entries into its listing, checking each, and lists its folders for the walk.
Result<void> listFolder(int dirFd, FolderListing& listing, const FileStat& dirStat, const ListingRules& rules,
                        const std::string& shown, ProgressMeter& meter) {
    if (!dirStat.ownerWritable() && rules.force == Force::No)
        return readOnly(shown);
    // A read-only folder that we own is made writable just before its entries go (forced delete).
    if (dirStat.ownerWritable() || !(rules.me == 0 || rules.me == dirStat.uid))
        TRY_VOID(checkFolderAllowsRemoval(dirFd, dirStat, shown));
    if (meter.cancelRequested())
        return Error::cancelled();

    DirReader reader = TRY(worded(DirReader::open(dirFd), "reading", shown));
    while (const dirent* entry = TRY(worded(reader.next(), "reading", shown))) {
        const std::string name = entry->d_name;
        const std::string shownEntry = shownChild(shown, name);
        const FileStat stat =
            TRY(worded(system::fstatat(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW), "reading", shownEntry));
        if (stat.dev != rules.volume || stat.mountRoot)
            return refusal(EBUSY, "a volume is mounted at " + quoted(shownEntry));
        TRY_VOID(checkEntryRemovable(dirStat, stat, rules.me, shownEntry));
        if (stat.isDir()) {
            listing.folders.push_back(FolderListing{name, stat.mode, stat.dev, stat.ino, {}, {}, {}, 0});
        } else {
            if (rules.force == Force::No && !stat.isLink() && !stat.ownerWritable())
                return readOnly(shownEntry);
            listing.entries.push_back(name);
            listing.bytes += stat.size;
        }
    }
    return {};
}

// The folder's own statx again, through its descriptor, for the checks of its entries.
Result<void> listOpenFolder(int fd, FolderListing& folder, const ListingRules& rules, const std::string& shown,
                            ProgressMeter& meter) {
    const FileStat dirStat = TRY(worded(system::fstat(fd), "reading", shown));
    return listFolder(fd, folder, dirStat, rules, shown, meter);
}

// Past this many entries listed, the rest of the tree is listed on a pool of workers.
constexpr std::size_t kListedBeforeWorkers = 1024;
// Folders a worker of the listing holds open at once; all of them together stay well within 1,024.
constexpr std::size_t kMostOpenFoldersOfAWorker = 8;

// Lists a tree on this thread and, once it proves large, on a pool: each worker takes a folder and
// everything below it, and hands folders below on in turn while the pool has room. Every folder is
// reached from its parent's descriptor and checked as in the walk on one thread. Which refusal comes
// first is the walk's order, which a pool does not keep: on any refusal the caller lists again on one
// thread, and that walk tells it.
class ParallelListing {
public:
    ParallelListing(const ListingRules& rules, int source) : m_rules(rules), m_source(source) {}

    Result<void> list(int parentFd, FolderListing& root, const std::string& shown, ProgressMeter& meter) {
        Result<void> walked = walkListed(
            parentFd, root, shown,
            [&](int fd, FolderListing& folder, const std::string& shownFolder) -> Result<void> {
                if (m_pool) {
                    m_pool->report(meter);
                    if (m_pool->stopping())
                        return Error::cancelled(); // a worker's refusal, or a cancel passed on to them
                }
                TRY_VOID(listOpenFolder(fd, folder, m_rules, shownFolder, meter));
                m_listed += folder.entries.size() + folder.folders.size();
                return {};
            },
            {}, true, [this](int fd, FolderListing& folder, const std::string& shownFolder) {
                return handOff(fd, folder, shownFolder);
            });
        if (!m_pool)
            return walked;
        if (!walked)
            m_pool->stop();
        Result<void> pooled = m_pool->finish(meter);
        // A refusal of either side comes before the cancellation the other may have met because of it.
        if (!walked && !walked.error().isCancelled())
            return walked;
        if (!pooled)
            return pooled;
        return walked;
    }

private:
    bool handOff(int parentFd, FolderListing& folder, const std::string& shown) {
        if (!m_pool) {
            if (m_listed < kListedBeforeWorkers)
                return false;
            const unsigned workers = treeWorkers(m_source, m_source, TreeWork::Metadata);
            if (workers == 0)
                return false;
            m_pool.emplace(workers, 2 * static_cast<std::size_t>(workers));
        }
        if (m_pool->stopping())
            return false;
        auto parent = system::dup(parentFd);
        if (!parent)
            return false; // out of descriptors for now: this thread goes on alone
        auto held = std::make_shared<UniqueFd>(std::move(parent).value());
        FolderListing* listed = &folder;
        return m_pool->offer([this, held, listed, shown](unsigned, ProgressMeter& worker) -> Result<void> {
            return walkListed(
                held->get(), *listed, shown,
                [&](int fd, FolderListing& inner, const std::string& shownInner) {
                    return listOpenFolder(fd, inner, m_rules, shownInner, worker);
                },
                {}, true,
                [this](int fd, FolderListing& inner, const std::string& shownInner) {
                    return handOff(fd, inner, shownInner);
                },
                kMostOpenFoldersOfAWorker);
        });
    }

    const ListingRules& m_rules;
    int m_source;
    std::size_t m_listed = 0; // by this thread, before the pool starts
    std::optional<WorkPool> m_pool;
};

} // namespace

Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     std::string_view shown, ProgressMeter& meter) {
    const ListingRules rules{stat.dev, force, ::geteuid()};
    {
        FolderListing listing{name, stat.mode, stat.dev, stat.ino, {}, {}, {}, 0};
        ParallelListing lister(rules, parentFd);
        const Result<void> listed = lister.list(parentFd, listing, std::string(shown), meter);
        if (listed)
            return listing;
        if (listed.error().isCancelled() && meter.cancelRequested())
            return listed.error();
    }
    // Refused somewhere: the walk on one thread finds the first refusal in its order, as the tree is now.
    FolderListing listing{name, stat.mode, stat.dev, stat.ino, {}, {}, {}, 0};
    TRY_VOID(walkListed(
        parentFd, listing, std::string(shown),
        [&](int fd, FolderListing& folder, const std::string& shownFolder) {
            return listOpenFolder(fd, folder, rules, shownFolder, meter);
        },
        {}));
    return listing;
}

std::uint64_t bytesIn(const FolderListing& listing) {
    std::uint64_t bytes = listing.bytes;
    for (const FolderListing& sub : listing.folders)
        bytes += bytesIn(sub);
    return bytes;
}

namespace {

// Removing entries of different folders at once is several times faster on journalling file
// systems; below this many entries threads are not worth starting.
constexpr std::size_t kEntriesForWorkers = 4096;

std::size_t entriesIn(const FolderListing& listing) {
    std::size_t count = listing.entries.size();
    for (const FolderListing& sub : listing.folders)
        count += entriesIn(sub);
    return count;
}

// What the removal met that it must tell: the first failure, and the first entry left in place
// because it changed since it was copied.
struct Outcome {
    std::mutex lock;
    std::optional<Error> failure;
    std::optional<std::string> firstChanged;
    std::atomic<bool> stop{false};

    void fail(Error error) {
        std::lock_guard guard(lock);
        if (!failure)
            failure = std::move(error);
        stop = true;
    }
    void changed(std::string shown) {
        std::lock_guard guard(lock);
        if (!firstChanged)
            firstChanged = std::move(shown);
    }
    bool keptAny() {
        std::lock_guard guard(lock);
        return firstChanged.has_value();
    }
};

// Removes the entries other than folders of one listed folder, open as `fd`. `removed` counts them.
// The folder's mode is changed only through this descriptor, opened as the listed folder.
void emptyFolder(int fd, const FolderListing& listing, const std::string& shown, Outcome& outcome,
                 const std::function<bool()>& removedOne) {
    if (!(listing.mode & S_IWUSR))
        (void)system::fchmod(fd, (listing.mode & 07777) | S_IRWXU);
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        if (outcome.stop)
            return;
        const std::string& entry = listing.entries[i];
        if (!listing.stamps.empty()) {
            auto now = system::fstatat(fd, entry.c_str(), AT_SYMLINK_NOFOLLOW);
            if (now && !listing.stamps[i].matches(now.value())) {
                outcome.changed(shownChild(shown, entry));
                continue;
            }
        }
        if (auto removed = system::unlinkat(fd, entry.c_str(), 0); !removed && removed.error().code != ENOENT)
            return outcome.fail(systemFailure(removed.error(), "deleting", shownChild(shown, entry)));
        if (!removedOne())
            return outcome.fail(Error::cancelled());
    }
}

// Removes the emptied folder `sub` from its parent, open as `fd`, if it is still the listed folder.
Result<void> removeEmptied(int fd, const FolderListing& sub, const std::string& shownSub, Outcome& outcome,
                           ProgressMeter& meter) {
    const auto stat = system::fstatat(fd, sub.name.c_str(), AT_SYMLINK_NOFOLLOW);
    if (!stat || !isListed(stat.value(), sub))
        return notTheListedFolder(shownSub);
    if (auto removed = system::unlinkat(fd, sub.name.c_str(), AT_REMOVEDIR); !removed) {
        if (removed.error().code == ENOTEMPTY && outcome.keptAny())
            return {}; // holds what was left in place
        return systemFailure(removed.error(), "deleting", shownSub);
    }
    meter.addItem();
    return {};
}

enum class Leaves { Included, RemovedAlready };

// Removes the folders listed in `listing` (all emptied by now) from its descriptor `fd`.
Result<void> removeSubfolders(int fd, const FolderListing& listing, const std::string& shown, Outcome& outcome,
                              ProgressMeter& meter, Leaves leaves = Leaves::Included) {
    for (const FolderListing& sub : listing.folders)
        if (leaves == Leaves::Included || !sub.folders.empty())
            TRY_VOID(removeEmptied(fd, sub, shownChild(shown, sub.name), outcome, meter));
    return {};
}

// A folder that holds no folders goes whole on the thread that takes it: reopened from its parent (open
// as `parentFd`) as the listed folder, emptied, then removed from the parent.
void removeLeaf(int parentFd, const FolderListing& leaf, const std::string& shown, Outcome& outcome,
                ProgressMeter& meter) {
    {
        auto fd = openListed(parentFd, leaf.name.c_str(), leaf, shown);
        if (!fd)
            return outcome.fail(fd.releaseError());
        emptyFolder(fd.value().get(), leaf, shown, outcome, [&meter] {
            meter.addItem();
            return !meter.cancelRequested();
        });
    }
    if (outcome.stop)
        return;
    if (Result<void> removed = removeEmptied(parentFd, leaf, shown, outcome, meter); !removed)
        outcome.fail(removed.releaseError());
}

Error changedSinceCopied(const std::string& shown) {
    return refusal(EBUSY, quoted(shown) + " changed after it was copied, so it is left in place");
}

} // namespace

Result<void> removeListed(int parentFd, const FolderListing& constListing, std::string_view shown,
                          ProgressMeter& meter) {
    // The walk may fill a listing; this one is complete, so it only reads it.
    FolderListing& listing = const_cast<FolderListing&>(constListing);
    Outcome outcome;
    const auto check = [&]() -> Result<void> {
        std::lock_guard guard(outcome.lock); // the workers may be failing meanwhile
        if (outcome.failure)
            return *outcome.failure;
        return {};
    };
    const std::size_t entries = entriesIn(listing);
    const unsigned workers = entries < kEntriesForWorkers ? 0 : std::max(1u, treeWorkers(parentFd, parentFd, TreeWork::FoldersOnly));
    if (workers == 0) {
        // One walk: each folder emptied on the way down, its folders removed on the way back up.
        const auto removedOne = [&] {
            meter.addItem();
            return !meter.cancelRequested();
        };
        TRY_VOID(walkListed(
            parentFd, listing, std::string(shown),
            [&](int fd, FolderListing& folder, const std::string& shownFolder) {
                emptyFolder(fd, folder, shownFolder, outcome, removedOne);
                return check();
            },
            [&](int fd, FolderListing& folder, const std::string& shownFolder) {
                return removeSubfolders(fd, folder, shownFolder, outcome, meter);
            }));
    } else {
        // Each folder is emptied by a worker of the pool, or by this thread when none is free, and one
        // that holds no folders is removed there too, as most of a tree's folders are such; only this
        // thread tells the Progress.
        WorkPool pool(workers, 4 * static_cast<std::size_t>(workers));
        const auto handOffLeaf = [&](int parentFd, FolderListing& folder, const std::string& shownFolder) {
            if (!folder.folders.empty())
                return false; // entered by the walk, and removed once everything below it is
            if (!outcome.stop) {
                auto parent = system::dup(parentFd);
                const bool taken =
                    parent &&
                    pool.offer([held = std::make_shared<UniqueFd>(std::move(parent).value()), leaf = &folder,
                                named = shownFolder, &outcome](unsigned, ProgressMeter& worker) {
                        removeLeaf(held->get(), *leaf, named, outcome, worker);
                        return Result<void>();
                    });
                if (!taken)
                    removeLeaf(parentFd, folder, shownFolder, outcome, meter);
            }
            return true;
        };
        Result<void> walked = walkListed(
            parentFd, listing, std::string(shown),
            [&](int fd, FolderListing& folder, const std::string& shownFolder) -> Result<void> {
                pool.report(meter);
                if (pool.stopping() && !outcome.stop)
                    outcome.fail(Error::cancelled());
                if (folder.entries.empty() && (folder.mode & S_IWUSR))
                    return check();
                auto own = std::make_shared<UniqueFd>(TRY(worded(system::dup(fd), "deleting", shownFolder)));
                auto named = std::make_shared<const std::string>(shownFolder);
                const FolderListing* listed = &folder;
                const bool taken = pool.offer([own, named, listed, &outcome](unsigned, ProgressMeter& worker) {
                    emptyFolder(own->get(), *listed, *named, outcome, [&worker] {
                        worker.addItem();
                        return !worker.cancelRequested();
                    });
                    return Result<void>();
                });
                if (!taken)
                    emptyFolder(fd, folder, shownFolder, outcome, [&] {
                        meter.addItem();
                        return !meter.cancelRequested();
                    });
                return check();
            },
            {}, true, handOffLeaf);
        if (!walked || outcome.stop)
            pool.stop();
        if (const Result<void> pooled = pool.finish(meter); !pooled && !outcome.stop)
            outcome.fail(pooled.error().isCancelled() ? Error::cancelled() : pooled.error());
        TRY_VOID(check());
        TRY_VOID(std::move(walked));
        // Then the folders themselves, each after everything below it.
        TRY_VOID(walkListed(
            parentFd, listing, std::string(shown), {},
            [&](int fd, FolderListing& folder, const std::string& shownFolder) {
                return removeSubfolders(fd, folder, shownFolder, outcome, meter, Leaves::RemovedAlready);
            },
            false));
    }
    TRY_VOID(check());
    if (outcome.firstChanged)
        return changedSinceCopied(*outcome.firstChanged);
    const auto stat = system::fstatat(parentFd, listing.name.c_str(), AT_SYMLINK_NOFOLLOW);
    if (!stat || !isListed(stat.value(), listing))
        return notTheListedFolder(shown);
    TRY_VOID(worded(system::unlinkat(parentFd, listing.name.c_str(), AT_REMOVEDIR), "deleting", shown));
    meter.addItem();
    return {};
}

void removeOwnTree(int parentFd, const std::string& name, const FileStat& made) {
    FolderListing listing{name, made.mode, made.dev, made.ino, {}, {}, {}, 0};
    // Ours, and perhaps already given a read-only source's mode: made writable (through the descriptor
    // of the folder we made, never by name) before its entries are read.
    const auto listed = walkListed(
        parentFd, listing, name,
        [](int fd, FolderListing& folder, const std::string&) -> Result<void> {
            (void)system::fchmod(fd, S_IRWXU);
            folder.mode = S_IRWXU;
            if (auto reader = DirReader::open(fd)) {
                for (auto entry = reader.value().next(); entry && entry.value(); entry = reader.value().next()) {
                    const dirent* e = entry.value();
                    const auto stat = system::fstatat(fd, e->d_name, AT_SYMLINK_NOFOLLOW);
                    if (stat && stat.value().isDir())
                        folder.folders.push_back(
                            FolderListing{e->d_name, stat.value().mode, stat.value().dev, stat.value().ino, {}, {}, {}, 0});
                    else
                        folder.entries.push_back(e->d_name);
                }
            }
            return {};
        },
        {});
    if (!listed)
        return;
    ProgressMeter quiet(nullptr);
    (void)removeListed(parentFd, listing, name, quiet);
}

void removeLeftovers(int folder) {
    std::vector<std::string> journals, entries;
    if (auto reader = DirReader::open(folder)) {
        for (auto entry = reader.value().next(); entry && entry.value(); entry = reader.value().next()) {
            const char* name = entry.value()->d_name;
            if (name[0] != '.')
                continue;
            switch (temporaryKindOf(name)) {
            case TemporaryKind::Journal:
                journals.emplace_back(name);
                break;
            case TemporaryKind::Entry:
                entries.emplace_back(name);
                break;
            case TemporaryKind::None:
                break;
            }
        }
    }
    // What the entry `name` is, opened without following it, if it is a file or folder of ours that a
    // run which ended left. Nothing else is opened: a pipe or a device could answer an open.
    const auto leftOver = [&](const std::string& name) -> std::optional<std::pair<UniqueFd, FileStat>> {
        const auto listed = system::fstatat(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
        if (!listed || listed.value().uid != ::geteuid() || !(listed.value().isDir() || listed.value().isRegular()))
            return std::nullopt;
        auto fd = system::openat(folder, name.c_str(),
                                 (listed.value().isDir() ? kOpenFolder : O_RDONLY | O_NOFOLLOW) | O_NONBLOCK |
                                     O_NOCTTY);
        if (!fd)
            return std::nullopt;
        const auto stat = system::fstat(fd.value().get());
        if (!stat || !stat.value().sameFileAs(listed.value()) || !isLeftOverByEndedRun(fd.value().get(), name))
            return std::nullopt;
        return std::make_pair(std::move(fd).value(), stat.value());
    };
    // A journal first: the entries it names are finished or undone by it, never removed as leftovers.
    for (const std::string& name : journals)
        if (auto journal = leftOver(name); journal && journal->second.isRegular())
            recoverReplacement(folder, name, journal->first.get());
    for (const std::string& name : entries) {
        const auto found = leftOver(name);
        if (!found)
            continue;
        if (found->second.isDir())
            removeOwnTree(folder, name, found->second);
        else if (const auto now = system::fstatat(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
                 now && now.value().sameFileAs(found->second))
            (void)system::unlinkat(folder, name.c_str(), 0);
    }
}

} // namespace platform::fs
