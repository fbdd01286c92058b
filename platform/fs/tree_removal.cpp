#include "platform/fs/tree_removal.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Error readOnly(const QString& shown) {
    return refusal(EACCES, quoted(shown) + QStringLiteral(" is read-only"));
}

struct ListingRules {
    dev_t volume; // entries on another volume are refused
    Force force;
    uid_t me;
};

Result<void> listInto(int dirFd, const FileStat& dirStat, const ListingRules& rules, const QString& shown,
                      ProgressMeter& meter, FolderListing& listing) {
    listing.mode = dirStat.mode;
    if (!dirStat.ownerWritable() && rules.force == Force::No)
        return readOnly(shown);
    // A read-only folder that we own is made writable just before its entries go (forced delete).
    if (dirStat.ownerWritable() || !(rules.me == 0 || rules.me == dirStat.uid))
        TRY_VOID(checkFolderAllowsRemoval(dirFd, dirStat, shown));
    if (meter.cancelRequested())
        return Error::cancelled();

    DirReader reader(dirFd);
    if (reader.openError())
        return systemFailure(reader.openError(), "reading", shown);
    while (const dirent* entry = reader.next()) {
        const std::string name = entry->d_name;
        FileStat stat;
        if (const int error = statAt(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, stat))
            return systemFailure(error, "reading", shownChild(shown, name));
        if (stat.dev != rules.volume || stat.mountRoot)
            return refusal(EBUSY,
                           QStringLiteral("a volume is mounted at ") + quoted(shownChild(shown, name)));
        TRY_VOID(checkEntryRemovable(dirStat, stat, rules.me, shownChild(shown, name)));
        if (stat.isDir()) {
            UniqueFd child(::openat(dirFd, entry->d_name, kOpenFolder));
            if (!child.valid())
                return systemFailure(errno, "reading", shownChild(shown, name));
            FolderListing sub;
            sub.name = name;
            TRY_VOID(listInto(child.get(), stat, rules, shownChild(shown, name), meter, sub));
            listing.folders.push_back(std::move(sub));
        } else {
            if (rules.force == Force::No && !stat.isLink() && !stat.ownerWritable())
                return readOnly(shownChild(shown, name));
            listing.entries.push_back(name);
        }
    }
    if (reader.readError())
        return systemFailure(reader.readError(), "reading", shown);
    return {};
}

} // namespace

Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     const QString& shown, ProgressMeter& meter) {
    UniqueFd folder(::openat(parentFd, name.c_str(), kOpenFolder));
    if (!folder.valid())
        return systemFailure(errno, "reading", shown);
    FolderListing listing;
    listing.name = name;
    TRY_VOID(listInto(folder.get(), stat, ListingRules{stat.dev, force, ::geteuid()}, shown, meter, listing));
    return listing;
}

namespace {

// A folder of the listing, named from the folder that holds the listed tree.
struct ListedFolder {
    const FolderListing* listing;
    std::string relative;
    QString shown;
};

// Parents before their folders.
void flatten(const FolderListing& listing, std::string relative, QString shown,
             std::vector<ListedFolder>& out) {
    out.push_back({&listing, relative, shown});
    for (const FolderListing& sub : listing.folders)
        flatten(sub, relative + '/' + sub.name, shownChild(shown, sub.name), out);
}

// Removing entries of different folders at once is several times faster on journalling file
// systems; below this many entries threads are not worth starting.
constexpr std::size_t kEntriesForWorkers = 4096;
constexpr unsigned kMostWorkers = 4;

// Removes the entries other than folders of every listed folder, several folders at a time. Only the
// calling thread talks to the Progress (the contract of Progress), polling while the workers run.
Result<void> emptyFolders(int parentFd, const std::vector<ListedFolder>& folders, ProgressMeter& meter) {
    std::size_t entries = 0;
    for (const ListedFolder& folder : folders)
        entries += folder.listing->entries.size();
    const unsigned workers = entries < kEntriesForWorkers
                                 ? 0
                                 : std::min(kMostWorkers, std::max(1u, std::thread::hardware_concurrency()));

    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> removed{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable finished;
    unsigned running = workers;
    std::optional<Error> failure;
    auto fail = [&](Error error) {
        std::lock_guard guard(lock);
        if (!failure)
            failure = std::move(error);
        stop = true;
    };
    // `inCaller`: no workers, so this thread reports and polls between entries itself.
    auto work = [&](bool inCaller) {
        for (std::size_t i; !stop && (i = next++) < folders.size();) {
            const ListedFolder& folder = folders[i];
            UniqueFd fd(::openat(parentFd, folder.relative.c_str(), kOpenFolder));
            if (!fd.valid())
                return fail(systemFailure(errno, "deleting", folder.shown));
            if (!(folder.listing->mode & S_IWUSR))
                ::fchmod(fd.get(), (folder.listing->mode & 07777) | S_IRWXU);
            for (const std::string& entry : folder.listing->entries) {
                if (stop)
                    return;
                if (::unlinkat(fd.get(), entry.c_str(), 0) != 0 && errno != ENOENT)
                    return fail(systemFailure(errno, "deleting", shownChild(folder.shown, entry)));
                if (inCaller) {
                    meter.addItem();
                    if (meter.cancelRequested())
                        return fail(Error::cancelled());
                } else {
                    removed.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    };

    if (workers == 0) {
        work(true);
    } else {
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                work(false);
                std::lock_guard guard(lock);
                --running;
                finished.notify_one();
            });
        }
        std::uint64_t reported = 0;
        std::unique_lock guard(lock);
        while (running > 0) {
            finished.wait_for(guard, std::chrono::milliseconds(20));
            guard.unlock();
            const std::uint64_t now = removed.load(std::memory_order_relaxed);
            meter.addItems(now - reported);
            reported = now;
            if (meter.cancelRequested())
                fail(Error::cancelled());
            guard.lock();
        }
        guard.unlock();
        for (std::thread& thread : threads)
            thread.join();
        meter.addItems(removed.load() - reported);
    }
    if (failure)
        return std::move(*failure);
    return {};
}

} // namespace

Result<void> removeListed(int parentFd, const FolderListing& listing, const QString& shown,
                          ProgressMeter& meter) {
    std::vector<ListedFolder> folders;
    flatten(listing, listing.name, shown, folders);
    TRY_VOID(emptyFolders(parentFd, folders, meter));
    // Then the folders themselves, each after everything below it.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (::unlinkat(parentFd, folder->relative.c_str(), AT_REMOVEDIR) != 0)
            return systemFailure(errno, "deleting", folder->shown);
        meter.addItem();
    }
    return {};
}

void removeOwnTree(int parentFd, const std::string& name) {
    UniqueFd folder(::openat(parentFd, name.c_str(), kOpenFolder));
    if (!folder.valid()) {
        ::unlinkat(parentFd, name.c_str(), 0);
        return;
    }
    ::fchmod(folder.get(), S_IRWXU); // ours, and perhaps already given a read-only source's mode
    {
        DirReader reader(folder.get());
        while (const dirent* entry = reader.next()) {
            if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
                removeOwnTree(folder.get(), entry->d_name);
            else
                ::unlinkat(folder.get(), entry->d_name, 0);
        }
    }
    folder.reset();
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace platform::fs
