// Settling a tree copy once every entry is written: the all-or-nothing replace step over the files it
// replaces, the removal of what was set aside, and the undo of everything the copy made.

#include "platform/fs/tree_copy.h"

#include "platform/fs/fs_error.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/replace_journal.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

// Below this many replacements, this thread puts them in place and removes what was set aside alone:
// threads would cost more than they gain.
constexpr std::size_t kReplacementsForThreads = 512;

// The folder that holds `relative` (below `root`), or the folder `relative` itself when it ends in "/",
// reached one component at a time without following a link, if it is still the folder `expected`.
std::optional<UniqueFd> openParentAsMade(int root, const std::string& relative, const FileStat& expected) {
    auto current = system::dup(root);
    if (!current)
        return std::nullopt;
    UniqueFd folder = std::move(current).value();
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
        if (slash == start)
            continue;
        auto next = system::openat(folder.get(), relative.substr(start, slash - start).c_str(), kOpenFolder);
        if (!next)
            return std::nullopt;
        folder = std::move(next).value();
    }
    const auto stat = system::fstat(folder.get());
    if (!stat || !stat.value().sameFileAs(expected))
        return std::nullopt;
    return folder;
}

} // namespace

Result<void> TreeCopier::commit() {
    if (m_replacements.empty()) {
        m_created.clear();
        return {};
    }
    // Replacing existing files, all or none: each new file takes its name and the old entry waits under
    // the new one's temporary name until every one is in place, so that a failure part-way puts back
    // those already replaced. Each one's new content went to the disk when it was written, and each
    // folder that changed is flushed once, after the renames.
    // Every step reaches the folder afresh, one component at a time and never through a link, and acts
    // only in the folder the copy wrote in.
    // The pairs are on the disk in a journal before the first exchange, so that a run killed on the way
    // is finished or undone by the next one, and no old entry kept under a temporary name is lost.
    std::vector<PendingPair> pairs;
    pairs.reserve(m_replacements.size());
    for (Replacement& replacement : m_replacements) {
        if (!reach(replacement))
            continue; // found so below, and put back like any failure
        PendingPair pair{replacement.folderPath, replacement.folder.dev, replacement.folder.ino,
                         replacement.file.name(), replacement.file.temporaryName(), 0, replacement.file.inode()};
        if (replacement.replace == Replace::Yes)
            if (auto old = system::fstatat(m_reached.get(), pair.name.c_str(), AT_SYMLINK_NOFOLLOW))
                pair.oldIno = old.value().ino;
        pairs.push_back(std::move(pair));
    }
    if (m_flushVolume)
        TRY_VOID(worded(system::syncfs(m_root.get()), "writing", m_shownTarget));
    ReplaceJournal journal = TRY(worded(ReplaceJournal::begin(m_root.get(), pairs), "writing", m_shownTarget));
    // The exchanges of different folders go on several threads in a large merge; the journal undoes or
    // finishes them in any order. A failure stops them all, and every one made is undone.
    std::vector<char> swapped(m_replacements.size(), 0);
    std::mutex failing;
    std::optional<std::pair<std::size_t, SystemError>> failure; // the one of the first replacement
    std::atomic<bool> failed{false};
    forEachFolderRun([&](std::size_t first, std::size_t end, const std::optional<UniqueFd>& folder) {
        for (std::size_t i = first; i < end && !failed.load(std::memory_order_relaxed); ++i) {
            Replacement& replacement = m_replacements[i];
            if (folder)
                replacement.file.rebind(folder->get());
            auto put = folder ? replacement.file.swapIn(replacement.replace)
                              : SystemResult<void>(SystemError{ENOENT, "openat"});
            if (put) {
                swapped[i] = 1;
                continue;
            }
            std::lock_guard guard(failing);
            if (!failure || i < failure->first)
                failure.emplace(i, put.error());
            failed = true;
            return;
        }
    });
    if (failure) {
        std::size_t notRestored = 0;
        for (std::size_t j = m_replacements.size(); j-- > 0;)
            if (swapped[j] && (!reach(m_replacements[j]) || !m_replacements[j].file.swapBack()))
                ++notRestored;
        if (notRestored == 0)
            journal.remove(); // every old entry has its name again; the new files go at rollback()
        const Replacement& replacement = m_replacements[failure->first];
        const Error told = systemFailure(failure->second, "replacing",
                                         shownChild(m_shownTarget, replacement.relative().substr(m_rootPrefix.size())));
        // rollback() removes the new files and what the copy created.
        if (notRestored == 0)
            return Error(told.code(), told.text() + "; nothing was replaced");
        return Error(told.code(), told.text() + "; " + std::to_string(notRestored) +
                                      " replaced files could not be put back");
    }
    Result<void> flushed;
    std::set<std::string> flushedFolders;
    for (Replacement& replacement : m_replacements) {
        if (replacement.replace == Replace::No || !flushedFolders.insert(replacement.folderPath).second)
            continue; // nothing replaced, or its folder flushed already
        if (flushed && reach(replacement))
            flushed = worded(system::fsync(m_reached.get()), "writing", m_shownTarget);
    }
    // Past the point of no return: a run killed from here on is finished by the next one.
    if (flushed)
        flushed = worded(journal.exchanged(), "writing", m_shownTarget);
    dropReplacements(); // each removes the old entry it kept
    journal.remove();
    m_created.clear();
    return flushed;
}


bool TreeCopier::reach(Replacement& replacement) {
    if (!m_reached.valid() || m_reachedPath != replacement.folderPath) {
        m_reached.reset();
        std::optional<UniqueFd> folder =
            openParentAsMade(m_root.get(), replacement.folderPath, replacement.folder);
        if (!folder)
            return false;
        m_reached = std::move(*folder);
        m_reachedPath = replacement.folderPath;
    }
    replacement.file.rebind(m_reached.get());
    return true;
}

// Calls `work` with each run of m_replacements in one folder ([first, end)) and that folder, reached
// afresh from m_root one component at a time if it is still the folder the copy wrote in (nothing
// otherwise). A run goes on one thread, which reaches the folder once; many replacements spread the
// runs over several threads, as renaming and freeing files waits on the journal and the disk far more
// than on a core.
void TreeCopier::forEachFolderRun(const FolderRunWork& work) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        if (runs.empty() || m_replacements[i].folderPath != m_replacements[runs.back().first].folderPath)
            runs.emplace_back(i, i + 1);
        else
            runs.back().second = i + 1;
    }
    std::atomic<std::size_t> nextRun{0};
    const auto doRuns = [&] {
        for (std::size_t r; (r = nextRun.fetch_add(1, std::memory_order_relaxed)) < runs.size();) {
            const Replacement& head = m_replacements[runs[r].first];
            const std::optional<UniqueFd> folder = openParentAsMade(m_root.get(), head.folderPath, head.folder);
            work(runs[r].first, runs[r].second, folder);
        }
    };
    const std::size_t helpers =
        m_replacements.size() < kReplacementsForThreads || runs.size() < 2
            ? 0
            : std::min<std::size_t>(treeWorkers(m_root.get(), m_root.get(), TreeWork::FoldersOnly), runs.size() - 1);
    std::vector<std::jthread> threads;
    try {
        for (std::size_t t = 0; t < helpers; ++t)
            threads.emplace_back(doRuns);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one share the rest.
    }
    doRuns();
} // the threads are joined here

// Removes what the temporary name of each holds (the new file, or the old entry once replaced), through
// its folder reached afresh; in a folder that was swapped for another, it stays.
void TreeCopier::dropReplacements() {
    m_reached.reset();
    forEachFolderRun([this](std::size_t first, std::size_t end, const std::optional<UniqueFd>& folder) {
        for (std::size_t i = first; i < end; ++i) {
            ReplacingFile& file = m_replacements[i].file;
            if (folder) {
                file.rebind(folder->get());
                file.cancel();
            } else {
                file.forget();
            }
        }
    });
    m_replacements.clear();
}

void TreeCopier::rollback() {
    if (!m_root.valid())
        return;
    dropReplacements(); // each removes its set-aside file
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
        // Whatever was put in place of a folder the copy went through is someone else's: left alone.
        const std::optional<UniqueFd> parent = openParentAsMade(m_root.get(), it->relative, it->parent);
        if (!parent)
            continue;
        const std::string name = it->relative.substr(it->relative.rfind('/') + 1);
        if (it->isFolder)
            removeOwnTree(parent->get(), name, it->self);
        else
            (void)system::unlinkat(parent->get(), name.c_str(), 0);
    }
    m_created.clear();
}

} // namespace platform::fs
