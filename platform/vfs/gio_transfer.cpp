/*
 * Copies or moves one file through GIO and reports failures as errno values with a reason. Both
 * public operations go through run(), which checks the paths and builds the message, and
 * transferFile(), which does the work: look at source and target, copy to a temporary name, rename
 * into place, and for a move delete the source last. Inside, failures travel as Failure, with
 * ECANCELED standing for a cancel until run() converts it.
 */
#include "platform/vfs/gio_transfer.h"

#include "platform/fs/temporary_name.h"
#include "platform/vfs/gio_handles.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

enum class Operation { Copy, Move };

std::string quoted(const std::string& path) {
    return '"' + path + '"';
}

// Error codes have a meaning only within their domain, so a number from another domain is not
// looked up and becomes EIO, as does an unlisted GIO code.
int errnoOf(const GError* error) {
    if (error->domain != G_IO_ERROR)
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_EXISTS: return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    default: return EIO;
    }
}

struct Failure {
    int code;
    std::string reason;
};

// Takes ownership of the error: the message is copied into the Failure before the handle frees it,
// and the caller's pointer must not be used afterwards.
Failure fromGError(GError* error) {
    GErrorHandle held(error);
    return {errnoOf(error), error->message};
}

// The network mount a path lies on: the FUSE folder's entry it is in, or empty for a local path. Read
// from the path alone, since operations run on a worker thread, where the volume monitor may not be
// asked.
std::string networkMountOf(const std::string& path) {
    static const std::string fuseFolder = std::string(g_get_user_runtime_dir()) + "/gvfs/";
    if (path.compare(0, fuseFolder.size(), fuseFolder) != 0)
        return {};
    // The search starts after the prefix: "/run/user/1000/gvfs/share/docs/a.txt" gives
    // "/run/user/1000/gvfs/share". With no further slash, end is npos and the whole path is
    // returned.
    const auto end = path.find('/', fuseFolder.size());
    return path.substr(0, end);
}

std::string baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

GFile* fileAt(const std::string& path) {
    // Under the FUSE folder, GIO gives the server's own file, not the FUSE one.
    return g_file_new_for_path(path.c_str());
}

struct Transfer {
    fs::Progress* progress;
    GCancellable* cancellable;
    std::uint64_t reported = 0;
};

// Passes on the running byte total with a file count of 0, skipping repeats. A cancel request only
// sets the cancellable; g_file_copy then fails with G_IO_ERROR_CANCELLED, which transferFile
// recognises. Without a progress object nothing here can cancel the copy.
void onProgress(goffset done, goffset, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (!transfer->progress)
        return;
    // GIO calls this often; the progress dialog reads four times a second, so every call is fine.
    if (std::uint64_t(done) != transfer->reported) {
        transfer->reported = std::uint64_t(done);
        transfer->progress->advanced(transfer->reported, 0);
    }
    if (transfer->progress->cancelRequested())
        g_cancellable_cancel(transfer->cancellable);
}

struct Entry {
    GFileType type = G_FILE_TYPE_UNKNOWN;
    bool exists = false;
    // Means the owner's write bit is off; stays false where the backend reports no unix mode.
    bool readOnly = false;
    goffset size = 0;
    guint64 modified = 0;
    guint32 modifiedMicroseconds = 0;
    std::string id; // id::file, where the backend gives one
};

// A missing file is a normal result, with exists false and the other fields at their defaults;
// only other query errors become a Failure. The flags decide whether a symbolic link is followed.
Result<Entry, Failure> entryAt(GFile* file, GFileQueryInfoFlags flags) {
    GError* error = nullptr;
    GObjectHandle<GFileInfo> info(g_file_query_info(
        file, "standard::type,standard::size,unix::mode,access::can-write,time::modified,time::modified-usec,id::file",
        flags, nullptr, &error));
    Entry entry;
    if (!info) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
            g_error_free(error);
            return entry;
        }
        return fromGError(error);
    }
    entry.exists = true;
    entry.type = g_file_info_get_file_type(info.get());
    entry.size = g_file_info_get_size(info.get());
    entry.modified = g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED);
    entry.modifiedMicroseconds = g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED_USEC);
    if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_UNIX_MODE))
        entry.readOnly = !(g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_UNIX_MODE) & S_IWUSR);
    if (const char* id = g_file_info_get_attribute_string(info.get(), G_FILE_ATTRIBUTE_ID_FILE))
        entry.id = id;
    return entry;
}

// A file that has vanished never matches. Where the backend gives no microseconds, that attribute
// reads as 0 on both sides and the comparison rests on size and whole seconds.
bool sameState(const Entry& a, const Entry& b) {
    return a.exists && b.exists && a.size == b.size && a.modified == b.modified &&
           a.modifiedMicroseconds == b.modifiedMicroseconds;
}

// Where the source goes, as the file system object reads a destination: into an existing folder (or
// one named with a trailing "/") under its own name, otherwise as that path.
Result<std::string, Failure> targetOf(const std::string& source, const std::string& destination) {
    GObjectHandle<GFile> file(fileAt(destination));
    const Entry entry = TRY(entryAt(file.get(), G_FILE_QUERY_INFO_NONE));
    // With source "/home/u/a.txt", the destination "/mnt/docs/" gives "/mnt/docs/a.txt" whether or
    // not docs exists, and "/" gives "/a.txt". back() needs a non-empty destination, which run()
    // ensures.
    if (destination.back() == '/' || (entry.exists && entry.type == G_FILE_TYPE_DIRECTORY)) {
        std::string folder = destination;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return (folder == "/" ? folder : folder + '/') + baseName(source);
    }
    return destination;
}

Result<void, Failure> transferFile(Operation operation, const std::string& source, const std::string& destination,
                                   fs::Overwrite overwrite, fs::Progress* progress) {
    GObjectHandle<GFile> from(fileAt(source));
    const Entry original = TRY(entryAt(from.get(), G_FILE_QUERY_INFO_NONE));
    if (!original.exists)
        return Failure{ENOENT, "No such file or directory"};
    if (original.type != G_FILE_TYPE_REGULAR)
        return Failure{EINVAL, original.type == G_FILE_TYPE_DIRECTORY ? "Is a directory (a file was expected)"
                                                                      : "not a regular file"};
    const std::string target = TRY(targetOf(source, destination));
    GObjectHandle<GFile> to(fileAt(target));
    // Links are not followed here, so a symbolic link at the target counts as existing even when
    // what it points to is gone.
    const Entry existing = TRY(entryAt(to.get(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS));
    bool replacing = false;
    if (existing.exists) {
        // Two different paths can name one file, so the backend's file id is compared too; an
        // empty id proves nothing and is ignored. This comes before the overwrite check, so that a
        // copy onto itself gets its own message.
        if (g_file_equal(from.get(), to.get()) || (!original.id.empty() && original.id == existing.id))
            return Failure{EINVAL, "a file cannot be copied onto itself"};
        if (operation == Operation::Move || overwrite == fs::Overwrite::No)
            return Failure{EEXIST, "File exists"};
        if (existing.type == G_FILE_TYPE_DIRECTORY)
            return Failure{EISDIR, "Is a directory"};
        if (existing.readOnly)
            return Failure{EACCES, "Permission denied (" + quoted(target) + " is read-only)"};
        replacing = true;
    }

    // The temporary file lies in the target's own folder, so that putting the finished copy in
    // place is a rename there and not a second transfer.
    const std::string temporary = parentOf(target) + '/' + fs::temporaryName();
    GObjectHandle<GFile> beside(fileAt(temporary));
    GObjectHandle<GCancellable> cancellable(g_cancellable_new());
    Transfer transfer{progress, cancellable.get()};
    // Checked before the copy starts, so an operation already cancelled creates no temporary file.
    if (progress && progress->cancelRequested())
        return Failure{ECANCELED, {}};
    GError* error = nullptr;
    // The default set of what is kept: permissions and times, not the owner.
    if (!g_file_copy(from.get(), beside.get(), G_FILE_COPY_NONE, cancellable.get(), onProgress, &transfer, &error)) {
        // Read before fromGError, which frees the error.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        Failure failure = fromGError(error);
        (void)g_file_delete(beside.get(), nullptr, nullptr);
        if (cancelled)
            return Failure{ECANCELED, {}};
        return failure;
    }
    // OVERWRITE is set only if a replaceable file was seen above; otherwise a file that has
    // appeared at the target since then makes the move fail instead of being replaced.
    // NO_FALLBACK_FOR_MOVE makes GIO fail when it cannot rename, rather than copy and delete,
    // which could leave a half-written target.
    const GFileCopyFlags put = replacing ? G_FILE_COPY_OVERWRITE : G_FILE_COPY_NONE;
    if (!g_file_move(beside.get(), to.get(), GFileCopyFlags(put | G_FILE_COPY_NO_FALLBACK_FOR_MOVE), nullptr,
                     nullptr, nullptr, &error)) {
        Failure failure = fromGError(error);
        (void)g_file_delete(beside.get(), nullptr, nullptr);
        return failure;
    }
    if (progress)
        progress->advanced(std::uint64_t(original.size), 1);
    if (operation == Operation::Copy)
        return {};

    // The copy is complete: the source goes only if it is still what was copied.
    const Entry now = TRY(entryAt(from.get(), G_FILE_QUERY_INFO_NONE));
    // A source that has disappeared also ends here. The finished copy is kept, so the message
    // tells where it is.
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
    // c_str() would cut a path at an embedded NUL and so name another file, and targetOf() calls
    // back() on the destination, which must not be empty.
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos || from.empty() || to.empty())
        return Error(EINVAL, (operation == Operation::Copy ? "Cannot copy " : "Cannot move ") + quoted(from) +
                                 " to " + quoted(to) + ": Invalid argument");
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
    // Both empty (local to local) or both equal (within one drive) gives false; a drive and a
    // local path, or two different drives, gives true.
    const std::string from = networkMountOf(source.bytes());
    const std::string to = networkMountOf(destination.bytes());
    return from != to && (!from.empty() || !to.empty());
}

Result<void> copyFileByGio(const fs::Path& source, const fs::Path& destination, fs::Overwrite overwrite,
                           fs::Progress* progress) {
    return run(Operation::Copy, source, destination, overwrite, progress);
}

Result<void> moveFileByGio(const fs::Path& source, const fs::Path& destination, fs::Progress* progress) {
    return run(Operation::Move, source, destination, fs::Overwrite::No, progress);
}

} // namespace platform
