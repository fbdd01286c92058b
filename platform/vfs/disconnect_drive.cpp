/*
 * Finds the desktop mount whose root has the given FUSE path, starts its unmount and runs a local
 * event loop until the callback has stored the outcome. The callback writes into a struct on the
 * caller's stack, so the function may not return before it has run. A mount that is no longer
 * there counts as disconnected.
 */
#include "platform/vfs/disconnect_drive.h"

#include "platform/bridge/error_text.h"
#include "platform/vfs/gio_handles.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(NetworkDrives) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

struct Unmounting {
    QEventLoop loop;
    bool finished = false;
    GErrorHandle error;
};

GMount* mountAt(const QString& mountPoint) {
    GObjectHandle<GVolumeMonitor> monitor(g_volume_monitor_get());
    GList* mounts = g_volume_monitor_get_mounts(monitor.get());
    GMount* found = nullptr;
    for (GList* item = mounts; item && !found; item = item->next) {
        auto* mount = static_cast<GMount*>(item->data);
        GObjectHandle<GFile> root(g_mount_get_root(mount));
        if (!g_file_is_native(root.get()) && takeGPath(g_file_get_path(root.get())) == mountPoint)
            found = G_MOUNT(g_object_ref(mount));
    }
    // Freeing the list drops a reference on each mount; the extra one taken above keeps the found
    // mount for the caller, which must release it.
    g_list_free_full(mounts, g_object_unref);
    return found;
}

} // namespace

Result<void> disconnectNetworkDrive(const QString& mountPoint, const QString& name, QWidget*) {
    GObjectHandle<GMount> mount(mountAt(mountPoint));
    if (!mount)
        return {}; // already gone
    Unmounting state;
    g_mount_unmount_with_operation(
        mount.get(), G_MOUNT_UNMOUNT_NONE, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* unmounting = static_cast<Unmounting*>(data);
            GError* error = nullptr;
            if (!g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &error))
                unmounting->error.reset(error);
            unmounting->finished = true;
            unmounting->loop.quit();
        },
        &state);
    // If the callback had already run, its quit() would have been lost and exec() would wait
    // forever.
    if (!state.finished)
        state.loop.exec();
    if (!state.error)
        return {};
    // GIO uses FAILED_HANDLED when the user has already been told, so no second message is due.
    if (g_error_matches(state.error.get(), G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED) ||
        g_error_matches(state.error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return Error::cancelled();
    return errorFromText(EBUSY, Texts::tr("Cannot disconnect \"%1\": %2")
                                    .arg(name, QString::fromUtf8(state.error->message)));
}

} // namespace platform
