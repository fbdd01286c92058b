/*
 * Copies or moves one file by writing it under a temporary name beside its target and then
 * renaming it. The public functions go through run, which checks the paths, retries old leftovers
 * and words the errors, while transferFile does the work in a fixed order: check, copy, flush
 * where needed, rename, and for a move delete the source last. Until the rename a failure removes
 * the temporary file; after it the copy stays and a failure's reason says that it is complete.
 */
#include "platform/vfs/gio_transfer.h"

#include "platform/fs/system.h"
#include "platform/fs/temporary_name.h"
#include "platform/vfs/gio_entries.h"
#include "platform/vfs/gio_leftovers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

using namespace gio;

enum class Operation { Copy, Move };

// Handed to onProgress as its data pointer; it lives on transferFile's stack for the length of the
// g_file_copy call.
struct Transfer {
    fs::Progress* progress;
    GCancellable* cancellable;
    std::uint64_t reported = 0;
};

void onProgress(goffset done, goffset, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (!transfer->progress)
        return;
    // GIO calls this often; the progress dialog reads four times a second, so every call is fine.
    if (std::uint64_t(done) != transfer->reported) {
        transfer->reported = std::uint64_t(done);
        transfer->progress->advanced(transfer->reported, 0);
    }
    // Polled on each call, even when the byte count has not changed. Cancelling makes the running
    // g_file_copy fail with G_IO_ERROR_CANCELLED, which transferFile turns into ECANCELED.
    if (transfer->progress->cancelRequested())
        g_cancellable_cancel(transfer->cancellable);
}

// Flushes the file or folder at `path` on a local disk to that disk; the failure names it.
std::optional<Failure> flushLocal(const std::string& path, int flags) {
    // fsync accepts a descriptor opened read-only, which is also the only way a folder can be
    // opened.
    auto opened = fs::system::open(path.c_str(), flags | O_CLOEXEC);
    if (!opened)
        return Failure{opened.error().code, std::strerror(opened.error().code) + std::string(" (writing ") +
                                                quoted(path) + ")"};
    if (auto flushed = fs::system::fsync(opened.value().get()); !flushed)
        return Failure{flushed.error().code, std::strerror(flushed.error().code) + std::string(" (writing ") +
                                                 quoted(path) + ")"};
    return std::nullopt;
}

Result<void, Failure> transferFile(Operation operation, const std::string& source, const std::string& destination,
                                   fs::Overwrite overwrite, fs::Progress* progress) {
    GObjectHandle<GFile> from(fileAt(source));
    // Follows links, so a link to a regular file passes and the file behind it is copied.
    const Entry original = TRY(entryAt(from.get(), G_FILE_QUERY_INFO_NONE));
    if (!original.exists)
        return Failure{ENOENT, "No such file or directory"};
    if (original.type != G_FILE_TYPE_REGULAR)
        return Failure{EINVAL, original.type == G_FILE_TYPE_DIRECTORY ? "Is a directory (a file was expected)"
                                                                      : "not a regular file"};
    const std::string target = TRY(targetOf(source, destination));
    GObjectHandle<GFile> to(fileAt(target));
    // Does not follow links: a link at the target, even a dangling one, counts as an existing
    // entry.
    const Entry existing = TRY(entryAt(to.get(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS));
    bool replacing = false;
    if (existing.exists) {
        // The id catches one file reached by two names, such as a hard link. Empty ids are left
        // out, since two backends that give none would otherwise look like the same file. This
        // comes before the overwrite check so that the reason names the real problem.
        if (g_file_equal(from.get(), to.get()) || (!original.id.empty() && original.id == existing.id))
            return Failure{EINVAL, "a file cannot be copied onto itself"};
        if (operation == Operation::Move || overwrite == fs::Overwrite::No)
            return Failure{EEXIST, "File exists"};
        if (existing.type == G_FILE_TYPE_DIRECTORY)
            return Failure{EISDIR, "Is a directory"};
        // Must be checked here: a rename on a local disk asks for write permission on the folder,
        // not on the file it replaces.
        if (existing.readOnly)
            return Failure{EACCES, "Permission denied (" + quoted(target) + " is read-only)"};
        replacing = true;
    }

    // In the target's own folder, so that the last step is a rename within one file system.
    const std::string temporary = parentOf(target) + '/' + fs::temporaryName();
    GObjectHandle<GFile> beside(fileAt(temporary));
    GObjectHandle<GCancellable> cancellable(g_cancellable_new());
    Transfer transfer{progress, cancellable.get()};
    if (progress && progress->cancelRequested())
        return Failure{ECANCELED, {}};
    GError* error = nullptr;
    // The default set of what is kept: permissions and times, not the owner.
    if (!g_file_copy(from.get(), beside.get(), G_FILE_COPY_NONE, cancellable.get(), onProgress, &transfer, &error)) {
        // Read before fromGError, which frees the error.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        Failure failure = fromGError(error);
        removeOrRemember(beside.get());
        if (cancelled)
            return Failure{ECANCELED, {}};
        return failure;
    }
    // Onto a local disk the durability rule holds as for any copy: a file that replaces another, and a
    // move's copy before its source goes, are flushed before they take their name, and their folder
    // after. (A network drive's server is not asked: GIO has no flush, see the header.)
    const bool flushed = networkMountOf(target).empty() && (replacing || operation == Operation::Move);
    if (flushed) {
        if (std::optional<Failure> failure = flushLocal(temporary, O_RDONLY)) {
            removeOrRemember(beside.get());
            return *failure;
        }
    }
    // Without the overwrite flag, a file that appeared at the target during the copy makes the
    // move fail instead of being replaced. The other flag stops GIO from falling back to a second
    // copy when it cannot rename. No cancellable is passed, so a cancel no longer interrupts from
    // here on.
    const GFileCopyFlags put = replacing ? G_FILE_COPY_OVERWRITE : G_FILE_COPY_NONE;
    if (!g_file_move(beside.get(), to.get(), GFileCopyFlags(put | G_FILE_COPY_NO_FALLBACK_FOR_MOVE), nullptr,
                     nullptr, nullptr, &error)) {
        Failure failure = fromGError(error);
        removeOrRemember(beside.get());
        return failure;
    }
    if (flushed) {
        // The target already has its name, so it is not removed on failure; for a move, returning
        // here also keeps the source.
        if (std::optional<Failure> failure = flushLocal(parentOf(target), O_RDONLY | O_DIRECTORY)) {
            failure->reason += "; the copy at " + quoted(target) + " is complete";
            return *failure;
        }
    }
    // onProgress reports zero items throughout, so the finished file is counted only here,
    // together with its full size.
    if (progress)
        progress->advanced(std::uint64_t(original.size), 1);
    if (operation == Operation::Copy)
        return {};

    // The copy is complete: the source goes only if it is still what was copied.
    const Entry now = TRY(entryAt(from.get(), G_FILE_QUERY_INFO_NONE));
    // Also refuses when the source has vanished since. A change in the modification time alone,
    // even of one microsecond, keeps the source.
    if (!sameState(original, now))
        return Failure{EBUSY, quoted(source) + " changed while it was copied, so it stays; the copy at " +
                                  quoted(target) + " is complete"};
    if (!g_file_delete(from.get(), nullptr, &error)) {
        Failure failure = fromGError(error);
        failure.reason += "; the copy at " + quoted(target) + " is complete";
        return failure;
    }
    return {};
}

Result<void> run(Operation operation, const fs::Path& source, const fs::Path& destination, fs::Overwrite overwrite,
                 fs::Progress* progress) {
    const std::string& from = source.bytes();
    const std::string& to = destination.bytes();
    // fileAt passes the path as a C string, so an embedded NUL would cut it short and name another
    // file. Empty paths are refused because targetOf reads the destination's last character.
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos || from.empty() || to.empty())
        return Error(EINVAL, (operation == Operation::Copy ? "Cannot copy " : "Cannot move ") + quoted(from) +
                                 " to " + quoted(to) + ": Invalid argument");
    removeRememberedLeftovers();
    Result<void, Failure> done = transferFile(operation, from, to, overwrite, progress);
    if (done.ok())
        return {};
    const Failure& failure = done.error();
    if (failure.code == ECANCELED)
        return Error::cancelled();
    return Error(failure.code, (operation == Operation::Copy ? "Cannot copy " : "Cannot move ") + quoted(from) +
                                   " to " + quoted(to) + ": " + failure.reason);
}

} // namespace

bool goesByGioTransfer(const fs::Path& source, const fs::Path& destination) {
    const std::string from = networkMountOf(source.bytes());
    const std::string to = networkMountOf(destination.bytes());
    // From mount A to /home the two differ and one is set: true. Within A they are equal, and
    // between two local paths both are empty: false. From mount A to mount B: true.
    return from != to && (!from.empty() || !to.empty());
}

Result<void> copyFileByGio(const fs::Path& source, const fs::Path& destination, fs::Overwrite overwrite,
                           fs::Progress* progress) {
    return run(Operation::Copy, source, destination, overwrite, progress);
}

Result<void> moveFileByGio(const fs::Path& source, const fs::Path& destination, fs::Progress* progress) {
    // transferFile refuses an existing target for any move, whatever this argument says.
    return run(Operation::Move, source, destination, fs::Overwrite::No, progress);
}

} // namespace platform
