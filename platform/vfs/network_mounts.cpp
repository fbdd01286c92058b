#include "platform/vfs/network_mounts.h"

#include "platform/vfs/gio_handles.h"

#include <map>

namespace platform {

namespace {

std::map<QString, QString>& startFolders() {
    static std::map<QString, QString> folders;
    return folders;
}

} // namespace

std::vector<NetworkMount> networkMounts() {
    std::vector<NetworkMount> mounts;
    GObjectHandle<GVolumeMonitor> monitor(g_volume_monitor_get());
    GList* list = g_volume_monitor_get_mounts(monitor.get());
    for (GList* item = list; item; item = item->next) {
        auto* mount = static_cast<GMount*>(item->data);
        GObjectHandle<GFile> root(g_mount_get_root(mount));
        // A native root is a local mount point, which the local part of the list already has.
        if (g_mount_is_shadowed(mount) || g_file_is_native(root.get()))
            continue;
        const QString path = takeGPath(g_file_get_path(root.get()));
        if (path.isEmpty())
            continue;
        const QString name = takeGString(g_mount_get_name(mount));
        const QString scheme = takeGString(g_file_get_uri_scheme(root.get()));
        const auto remembered = startFolders().find(path);
        mounts.push_back({name.isEmpty() ? path : name, path, scheme,
                          remembered == startFolders().end() ? QString() : remembered->second});
    }
    g_list_free_full(list, g_object_unref);
    return mounts;
}

void rememberStartFolder(const QString& mountPath, const QString& folder) {
    startFolders()[mountPath] = folder;
}

MountWatcher& MountWatcher::instance() {
    static MountWatcher* watcher = new MountWatcher; // lives as long as the process, as the monitor does
    return *watcher;
}

MountWatcher::MountWatcher() {
    GVolumeMonitor* monitor = g_volume_monitor_get(); // this reference is kept for the process's life
    const auto notify = +[](GVolumeMonitor*, GMount*, gpointer watcher) {
        emit static_cast<MountWatcher*>(watcher)->changed();
    };
    for (const char* signal : {"mount-added", "mount-removed", "mount-changed"})
        g_signal_connect(monitor, signal, G_CALLBACK(notify), this);
}

} // namespace platform
