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

Error readOnly(std::string_view shown) {
    return refusal(EACCES, quoted(shown) + " is read-only");
}

struct ListingRules {
    dev_t volume; // entries on another volume are refused
    Force force;
    uid_t me;
};

Result<void> listInto(int dirFd, const FileStat& dirStat, const ListingRules& rules, std::string_view shown,
                      ProgressMeter& meter, FolderListing& listing) {
    listing.mode = dirStat.mode;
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
            UniqueFd child =
                TRY(worded(system::openat(dirFd, entry->d_name, kOpenFolder), "reading", shownEntry));
            FolderListing sub;
            sub.name = name;
            TRY_VOID(listInto(child.get(), stat, rules, shownEntry, meter, sub));
            listing.folders.push_back(std::move(sub));
        } else {
            if (rules.force == Force::No && !stat.isLink() && !stat.ownerWritable())
                return readOnly(shownEntry);
            listing.entries.push_back(name);
        }
    }
    return {};
}

} // namespace

Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     std::string_view shown, ProgressMeter& meter) {
    UniqueFd folder = TRY(worded(system::openat(parentFd, name.c_str(), kOpenFolder), "reading", shown));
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
    std::string shown;
};

// Parents before their folders.
void flatten(const FolderListing& listing, std::string relative, std::string shown,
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
            auto fd = system::openat(parentFd, folder.relative.c_str(), kOpenFolder);
            if (!fd)
                return fail(systemFailure(fd.error(), "deleting", folder.shown));
            if (!(folder.listing->mode & S_IWUSR))
                (void)system::fchmod(fd.value().get(), (folder.listing->mode & 07777) | S_IRWXU);
            for (const std::string& entry : folder.listing->entries) {
                if (stop)
                    return;
                if (auto removed = system::unlinkat(fd.value().get(), entry.c_str(), 0);
                    !removed && removed.error().code != ENOENT)
                    return fail(systemFailure(removed.error(), "deleting", shownChild(folder.shown, entry)));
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

Result<void> removeListed(int parentFd, const FolderListing& listing, std::string_view shown,
                          ProgressMeter& meter) {
    std::vector<ListedFolder> folders;
    flatten(listing, listing.name, std::string(shown), folders);
    TRY_VOID(emptyFolders(parentFd, folders, meter));
    // Then the folders themselves, each after everything below it.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        TRY_VOID(worded(system::unlinkat(parentFd, folder->relative.c_str(), AT_REMOVEDIR), "deleting",
                        folder->shown));
        meter.addItem();
    }
    return {};
}

void removeOwnTree(int parentFd, const std::string& name) {
    auto folder = system::openat(parentFd, name.c_str(), kOpenFolder);
    if (!folder) {
        (void)system::unlinkat(parentFd, name.c_str(), 0);
        return;
    }
    // Ours, and perhaps already given a read-only source's mode.
    (void)system::fchmod(folder.value().get(), S_IRWXU);
    if (auto reader = DirReader::open(folder.value().get())) {
        for (auto entry = reader.value().next(); entry && entry.value(); entry = reader.value().next()) {
            const dirent* e = entry.value();
            if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN)
                removeOwnTree(folder.value().get(), e->d_name);
            else
                (void)system::unlinkat(folder.value().get(), e->d_name, 0);
        }
    }
    folder.value().reset();
    (void)system::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace platform::fs
