/*
 * Copies a whole folder tree through GIO under a temporary name and renames it once it is
 * complete. planOf lists the source first, then copyTree makes the folders one by one, has a Crew
 * copy the files on several threads, and sets the folders' attributes last. One cancellable is
 * shared by all steps: a cancel by the user or the first failed file triggers it, and work still
 * running then stops. The worker threads only add to the Crew's counters, and fs::Progress is
 * called from the calling thread alone.
 */
#include "platform/vfs/gio_tree_copy.h"

#include "platform/fs/temporary_name.h"
#include "platform/vfs/gio_entries.h"
#include "platform/vfs/gio_leftovers.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

namespace {

using namespace gio;

// Requests in flight at once: enough to hide a server's round trip behind the others, few enough not
// to crowd its daemon (which serves one connection).
constexpr unsigned kInFlight = 8;
constexpr auto kReportEvery = std::chrono::milliseconds(20);

// `size` is what the listing said; copyTree uses it to complete the byte count when GIO reports
// less.
struct PlannedFile {
    std::string relative; // below the copied folder, "/"-separated, the names' bytes
    GFileType type;
    std::uint64_t size;
};

// Everything below the source, found before anything is written: folders parents first.
struct Plan {
    // The order matters: copyTree walks it forwards to make the folders and backwards to set their
    // attributes.
    std::vector<std::string> folders;
    std::vector<PlannedFile> files;
};

// An empty `relative` means the root itself, which is how planOf lists the source in its first
// round.
std::string below(const std::string& root, const std::string& relative) {
    return relative.empty() ? root : root + '/' + relative;
}

// Walks breadth first: each folder found is appended to the plan and to the queue, so it is
// planned before anything inside it. A single unreadable folder fails the whole plan.
Result<Plan, Failure> planOf(const std::string& source, GCancellable* cancellable) {
    Plan plan;
    std::deque<std::string> pending{std::string()};
    while (!pending.empty()) {
        const std::string folder = pending.front();
        pending.pop_front();
        const std::string shown = below(source, folder);
        GObjectHandle<GFile> file(fileAt(shown));
        GError* error = nullptr;
        // Links are listed as links, so a link to a folder lands among the files and is not
        // entered; a link pointing back up the tree cannot make the walk endless.
        GObjectHandle<GFileEnumerator> children(g_file_enumerate_children(
            file.get(), "standard::name,standard::type,standard::size", G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS,
            cancellable, &error));
        if (!children)
            return fromGError(error, "reading", shown);
        for (;;) {
            GFileInfo* info = nullptr;
            // A successful call with a null `info` marks the end. The enumerator owns `info` and
            // reuses it, so the name is copied into a string below.
            if (!g_file_enumerator_iterate(children.get(), &info, nullptr, cancellable, &error))
                return fromGError(error, "reading", shown);
            if (!info)
                break;
            const std::string relative = below(folder, g_file_info_get_name(info));
            const GFileType type = g_file_info_get_file_type(info);
            if (type == G_FILE_TYPE_DIRECTORY) {
                plan.folders.push_back(relative);
                pending.push_back(relative);
            } else if (type == G_FILE_TYPE_REGULAR || type == G_FILE_TYPE_SYMBOLIC_LINK) {
                plan.files.push_back({relative, type, std::uint64_t(g_file_info_get_size(info))});
            } else {
                return Failure{ENOTSUP, quoted(below(source, relative)) +
                                            " is a pipe, socket or device, which a network drive cannot hold"};
            }
        }
    }
    return plan;
}

// Runs `work(i)` for every i below `count` on kInFlight threads, while the calling thread reports
// progress and passes on a cancel. The first failure other than a cancel stops the rest.
class Crew {
public:
    // Keeps both pointers without owning them, so they must outlive the Crew; `progress` may be
    // null.
    Crew(fs::Progress* progress, GCancellable* cancellable) : m_progress(progress), m_cancellable(cancellable) {}

    // Running totals for the whole copy, not for one run: copyTree also counts folders in `items`
    // before the threads start.
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> items{0};

    // `work` is called from several threads at once and must allow that. `finished` and `first`
    // are guarded by m_mutex, while `next` is atomic. With a count of 3 there are three threads;
    // with 0 there are none, and the call reports once and returns no failure.
    std::optional<Failure> run(std::size_t count, const std::function<std::optional<Failure>(std::size_t)>& work) {
        std::atomic<std::size_t> next{0};
        std::size_t finished = 0;
        std::optional<Failure> first;
        const unsigned threads = unsigned(std::min<std::size_t>(kInFlight, count));
        std::vector<std::thread> crew;
        for (unsigned t = 0; t < threads; ++t)
            crew.emplace_back([&] {
                // fetch_add hands out each index once. Every thread ends on one index past the
                // range: 10 files on 8 threads leave `next` at 18.
                for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                    // After a cancel the remaining indexes are still drawn, each failing at once
                    // without work. This is needed for `finished` to reach `count` and end the
                    // wait below.
                    std::optional<Failure> failed =
                        g_cancellable_is_cancelled(m_cancellable) ? std::optional<Failure>(Failure{ECANCELED, {}})
                                                                  : work(i);
                    std::lock_guard lock(m_mutex);
                    // A real failure replaces a recorded cancel but not the other way round. If
                    // one file fails with EACCES, the cancel it triggers makes others fail with
                    // ECANCELED, and EACCES is still what is returned.
                    if (failed && (!first || (first->code == ECANCELED && failed->code != ECANCELED))) {
                        first = std::move(failed);
                        g_cancellable_cancel(m_cancellable);
                    }
                    ++finished;
                    m_wake.notify_one();
                }
            });
        {
            std::unique_lock lock(m_mutex);
            while (finished < count) {
                // Wakes when a file finishes or after 20 ms, so a cancel is noticed even during
                // one long file. A wake without cause is harmless, as the loop checks the count
                // again.
                m_wake.wait_for(lock, kReportEvery);
                // Released while reporting, so that the threads can record their results
                // meanwhile.
                lock.unlock();
                report();
                lock.lock();
            }
        }
        // The threads hold references to this function's locals, so they must end before it
        // returns.
        for (std::thread& thread : crew)
            thread.join();
        report();
        return first;
    }

    // For the calling thread only; copyTree and copyFolder also use it between their steps to poll
    // for a cancel.
    void report() {
        if (!m_progress)
            return;
        m_progress->advanced(bytes.load(), items.load());
        if (m_progress->cancelRequested())
            g_cancellable_cancel(m_cancellable);
    }
    bool cancelled() const { return g_cancellable_is_cancelled(m_cancellable); }

private:
    fs::Progress* m_progress;
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// One per file, on the stack of the worker copying it; only `bytes` is shared.
struct FileProgress {
    std::atomic<std::uint64_t>* bytes;
    std::uint64_t reported = 0;
};

void onFileProgress(goffset done, goffset, gpointer data) {
    auto* file = static_cast<FileProgress*>(data);
    // GIO gives the total for this file, and the shared counter needs the increase: calls with
    // 100, 250 and 250 add 100, 150 and nothing. A lower figure is ignored, so the count does not
    // fall.
    if (std::uint64_t(done) > file->reported) {
        file->bytes->fetch_add(std::uint64_t(done) - file->reported);
        file->reported = std::uint64_t(done);
    }
}

// Copies the planned tree of `source` into the new folder `copy`; the failure, if any.
std::optional<Failure> copyTree(const std::string& source, const std::string& copy, const Plan& plan,
                                Crew& crew, GCancellable* cancellable) {
    GError* error = nullptr;
    {
        GObjectHandle<GFile> root(fileAt(copy));
        // Fails if the name is already taken, which ensures that the tree is written into an empty
        // folder.
        if (!g_file_make_directory(root.get(), cancellable, &error))
            return fromGError(error, "making", copy);
    }
    // The copied folder itself is an item too: 2 folders and 5 files below it end at 8.
    ++crew.items;
    // Folders one after another, parents first: a few compared with the files.
    for (const std::string& folder : plan.folders) {
        GObjectHandle<GFile> made(fileAt(below(copy, folder)));
        if (!g_file_make_directory(made.get(), cancellable, &error))
            return fromGError(error, "making", below(copy, folder));
        ++crew.items;
        // A cancel seen here makes the next g_file_make_directory fail.
        crew.report();
    }
    if (std::optional<Failure> failed = crew.run(plan.files.size(), [&](std::size_t i) -> std::optional<Failure> {
            const PlannedFile& planned = plan.files[i];
            GObjectHandle<GFile> from(fileAt(below(source, planned.relative)));
            GObjectHandle<GFile> to(fileAt(below(copy, planned.relative)));
            FileProgress progress{&crew.bytes};
            GError* failure = nullptr;
            // Nothing is at `to` (the copy's folder is new), so nothing is replaced; a link is made as a link.
            if (!g_file_copy(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, cancellable, onFileProgress,
                             &progress, &failure))
                return fromGError(failure, "writing", below(copy, planned.relative));
            // Adds what GIO did not report, so that the file counts in full: 4096 planned and 0
            // reported adds 4096. Links are left out, as their content is not copied.
            if (planned.type == G_FILE_TYPE_REGULAR && progress.reported < planned.size)
                crew.bytes += planned.size - progress.reported;
            ++crew.items;
            return std::nullopt;
        }))
        return failed;
    // The folders' own permissions and times last, deepest first: writing into a folder changes its
    // time, and a read-only folder would refuse what goes in it. Where the server sets none, that is
    // not a failure of the copy.
    for (auto folder = plan.folders.rbegin(); folder != plan.folders.rend(); ++folder) {
        GObjectHandle<GFile> from(fileAt(below(source, *folder)));
        GObjectHandle<GFile> to(fileAt(below(copy, *folder)));
        (void)g_file_copy_attributes(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, cancellable, nullptr);
    }
    // The copied folder itself is not in plan.folders, and comes last because it is the outermost.
    GObjectHandle<GFile> from(fileAt(source));
    GObjectHandle<GFile> to(fileAt(copy));
    (void)g_file_copy_attributes(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, cancellable, nullptr);
    // The attribute calls above drop their errors, a cancel among them, so it has to be asked for
    // here.
    if (g_cancellable_is_cancelled(cancellable))
        return Failure{ECANCELED, {}};
    return std::nullopt;
}

// Refuses a wrong source or a taken target before listing anything. From copyTree on, every
// failure passes through the one clean-up at the end.
Result<void, Failure> copyFolder(const std::string& source, const std::string& destination,
                                 fs::Progress* progress) {
    GObjectHandle<GFile> from(fileAt(source));
    const Entry original = TRY(entryAt(from.get(), G_FILE_QUERY_INFO_NONE));
    if (!original.exists)
        return Failure{ENOENT, "No such file or directory"};
    if (original.type != G_FILE_TYPE_DIRECTORY)
        return Failure{ENOTDIR, "Not a directory"};
    const std::string target = TRY(targetOf(source, destination));
    GObjectHandle<GFile> to(fileAt(target));
    // A link at the target counts as existing even when it leads nowhere.
    if (TRY(entryAt(to.get(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS)).exists)
        return Failure{EEXIST, "File exists"};

    GObjectHandle<GCancellable> cancellable(g_cancellable_new());
    Crew crew(progress, cancellable.get());
    // Reports zero and, more to the point, picks up a cancel made before the work began.
    crew.report();
    if (crew.cancelled())
        return Failure{ECANCELED, {}};
    // Planned before the temporary folder is made, so a failure here leaves nothing to remove.
    const Plan plan = TRY(planOf(source, cancellable.get()));

    const std::string copy = parentOf(target) + '/' + fs::temporaryName();
    GObjectHandle<GFile> beside(fileAt(copy));
    std::optional<Failure> failed = copyTree(source, copy, plan, crew, cancellable.get());
    if (!failed) {
        GError* error = nullptr;
        // No fallback: a move that cannot rename would copy the tree a second time.
        if (!g_file_move(beside.get(), to.get(),
                         GFileCopyFlags(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_NO_FALLBACK_FOR_MOVE), nullptr,
                         nullptr, nullptr, &error))
            failed = fromGError(error, "naming", target);
    }
    if (failed) {
        // Works even when the temporary folder could not be made, since a missing entry counts as
        // removed.
        removeOrRemember(beside.get());
        return *failed;
    }
    crew.report();
    return {};
}

} // namespace

// False also when the target cannot be determined or queried, so true means that GIO found nothing
// there. The answer holds only for that moment; copyFolder checks again.
bool makesNewFolderByGio(const std::string& source, const std::string& destination) {
    auto target = targetOf(source, destination);
    if (!target.ok())
        return false;
    GObjectHandle<GFile> to(fileAt(target.value()));
    auto existing = entryAt(to.get(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS);
    return existing.ok() && !existing.value().exists;
}

Result<void> copyFolderByGio(const fs::Path& source, const fs::Path& destination, fs::Progress* progress) {
    const std::string& from = source.bytes();
    const std::string& to = destination.bytes();
    if (from.empty() || to.empty())
        return Error(EINVAL, "Cannot copy " + quoted(from) + " to " + quoted(to) + ": Invalid argument");
    removeRememberedLeftovers();
    Result<void, Failure> done = copyFolder(from, to, progress);
    if (done.ok())
        return {};
    // Cancels from every step arrive here as ECANCELED, and their reason is dropped.
    const Failure& failure = done.error();
    if (failure.code == ECANCELED)
        return Error::cancelled();
    return Error(failure.code, "Cannot copy " + quoted(from) + " to " + quoted(to) + ": " + failure.reason);
}

} // namespace platform
