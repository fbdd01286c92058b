/*
 * Deletes files and folder trees through GIO and keeps a list, shared by all threads under
 * `guard`, of those it could not delete. removeOrRemember adds to the list and
 * removeRememberedLeftovers works it off, both through removeEntry.
 */
#include "platform/vfs/gio_leftovers.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::gio {

namespace {

std::mutex guard;
std::vector<std::string> remembered; // locations (URIs)

bool gone(GError* error) {
    // An entry that is already missing counts as removed.
    const bool notFound = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
    g_error_free(error);
    return notFound;
}

} // namespace

bool removeEntry(GFile* entry, GCancellable* cancellable) {
    GError* error = nullptr;
    if (g_file_delete(entry, cancellable, &error))
        return true;
    const bool notEmpty = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_EMPTY);
    if (!notEmpty)
        return gone(error);
    g_error_free(error);
    error = nullptr;
    GObjectHandle<GFileEnumerator> children(g_file_enumerate_children(
        entry, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, cancellable, &error));
    if (!children)
        return gone(error);
    for (;;) {
        // The enumerator owns `child`; a successful call that leaves it null marks the end.
        GFile* child = nullptr;
        if (!g_file_enumerator_iterate(children.get(), nullptr, &child, cancellable, &error)) {
            g_error_free(error);
            return false;
        }
        if (!child)
            break;
        if (!removeEntry(child, cancellable))
            return false;
    }
    children.reset();
    if (g_file_delete(entry, cancellable, &error))
        return true;
    return gone(error);
}

void removeOrRemember(GFile* entry) {
    // Runs without a cancellable, so it still works after the transfer was cancelled.
    if (removeEntry(entry))
        return;
    char* uri = g_file_get_uri(entry);
    std::lock_guard lock(guard);
    remembered.emplace_back(uri);
    g_free(uri);
}

void removeRememberedLeftovers() {
    std::vector<std::string> pending;
    {
        std::lock_guard lock(guard);
        // Taken out under the lock, so that slow deletions run without holding it.
        pending.swap(remembered);
    }
    std::vector<std::string> kept;
    for (const std::string& uri : pending) {
        GObjectHandle<GFile> entry(g_file_new_for_uri(uri.c_str()));
        if (!removeEntry(entry.get()))
            kept.push_back(uri);
    }
    std::lock_guard lock(guard);
    // Appended, not assigned: other threads may have remembered entries meanwhile.
    remembered.insert(remembered.end(), kept.begin(), kept.end());
}

} // namespace platform::gio
