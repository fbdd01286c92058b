/*
 * Turns GIO's results into plain values for the file and folder transfers: errors become errno
 * failures, file information becomes an Entry, and path strings are cut up without asking the file
 * system. fromGError takes over the GError it is given, so a caller must read what it needs from
 * the error beforehand. targetOf joins the pieces: it queries the destination through fileAt and
 * entryAt, then builds the final path with baseName.
 */
#include "platform/vfs/gio_entries.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform::gio {

namespace {

int errnoOf(const GError* error) {
    // GLib numbers error codes per domain, so a code from another domain could equal one of those
    // below by chance.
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
    case G_IO_ERROR_CANCELLED: return ECANCELED;
    default: return EIO;
    }
}

} // namespace

Failure fromGError(GError* error) {
    // Frees the error only after the returned failure has its own copy of the message.
    GErrorHandle held(error);
    return {errnoOf(error), error->message};
}

Failure fromGError(GError* error, const char* doing, const std::string& path) {
    Failure failure = fromGError(error);
    if (failure.code != ECANCELED)
        failure.reason += std::string(" (") + doing + ' ' + quoted(path) + ')';
    return failure;
}

std::string quoted(const std::string& path) {
    return '"' + path + '"';
}

std::string networkMountOf(const std::string& path) {
    static const std::string fuseFolder = std::string(g_get_user_runtime_dir()) + "/gvfs/";
    if (path.compare(0, fuseFolder.size(), fuseFolder) != 0)
        return {};
    // "/run/user/1000/gvfs/share/docs/a" gives "/run/user/1000/gvfs/share"; without a further
    // slash, find returns npos and the whole path is the mount.
    const auto end = path.find('/', fuseFolder.size());
    return path.substr(0, end);
}

// "/a/b//" gives "b"; "/" keeps its single slash in the loop and gives an empty name.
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
    return g_file_new_for_path(path.c_str());
}

Result<Entry, Failure> entryAt(GFile* file, GFileQueryInfoFlags flags) {
    GError* error = nullptr;
    GObjectHandle<GFileInfo> info(g_file_query_info(
        file, "standard::type,standard::size,unix::mode,time::modified,time::modified-usec,id::file", flags,
        nullptr, &error));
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
    // Mode 0444 has no owner write bit and counts as read-only, 0644 does not; without a mode the
    // entry stays writable.
    if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_UNIX_MODE))
        entry.readOnly = !(g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_UNIX_MODE) & S_IWUSR);
    if (const char* id = g_file_info_get_attribute_string(info.get(), G_FILE_ATTRIBUTE_ID_FILE))
        entry.id = id;
    return entry;
}

bool sameState(const Entry& a, const Entry& b) {
    // Two missing entries are not the same state.
    return a.exists && b.exists && a.size == b.size && a.modified == b.modified &&
           a.modifiedMicroseconds == b.modifiedMicroseconds;
}

Result<std::string, Failure> targetOf(const std::string& source, const std::string& destination) {
    GObjectHandle<GFile> file(fileAt(destination));
    const Entry entry = TRY(entryAt(file.get(), G_FILE_QUERY_INFO_NONE));
    // `destination` must not be empty here. For source "/a/x", "/b/" gives "/b/x" even if /b does
    // not exist, and "/" gives "/x".
    if (destination.back() == '/' || (entry.exists && entry.type == G_FILE_TYPE_DIRECTORY)) {
        std::string folder = destination;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return (folder == "/" ? folder : folder + '/') + baseName(source);
    }
    return destination;
}

} // namespace platform::gio
