#include "platform/sysdlg/display_probe.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::sysdlg {

namespace {

std::string lowerCased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The plugin is started with our own command line, so the X plugin connects to DISPLAY: the library's
// default.
bool reachable(const DisplayProbes& probes, const std::string& entry) {
    const std::string plugin = lowerCased(entry.substr(0, entry.find(':')));
    if (plugin.empty() || !probes.pluginInstalled(plugin))
        return false;
    if (plugin == "xcb")
        return probes.xServerAnswers({});
    if (plugin.rfind("wayland", 0) == 0)
        return probes.waylandCompositorAnswers();
    // The rest draw into memory (offscreen, minimal), onto a device of the machine's own or a network
    // client (linuxfb, eglfs, vnc …): none of them needs a server that may be missing.
    return true;
}

// The plugins the toolkit would try when QT_QPA_PLATFORM does not name them: the session's own kind first.
// On GNOME the toolkit keeps to X even in a Wayland session (it warns and ignores the session type), so a
// dialog there looks like the rest of the program.
std::vector<std::string> sessionPlatforms(const DisplayProbes& probes) {
    auto given = [&](const char* name) {
        const char* value = probes.environment(name);
        return value && *value;
    };
    auto contains = [&](const char* name, const char* word) {
        const char* value = probes.environment(name);
        return value && lowerCased(value).find(word) != std::string::npos;
    };
    const char* type = probes.environment("XDG_SESSION_TYPE");
    const bool gnome = contains("XDG_CURRENT_DESKTOP", "gnome") || contains("XDG_SESSION_DESKTOP", "gnome");
    const bool waylandSession = type && std::strcmp(type, "wayland") == 0;
    std::vector<std::string> order;
    if (waylandSession && !gnome)
        order.push_back("wayland");
    if (given("DISPLAY"))
        order.push_back("xcb");
    if (given("WAYLAND_DISPLAY") && std::find(order.begin(), order.end(), "wayland") == order.end())
        order.push_back("wayland");
    return order;
}

std::vector<QString> pluginFolders() {
    std::vector<QString> folders;
    if (const char* own = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); own && *own)
        folders.push_back(QString::fromLocal8Bit(own));
    if (const char* paths = std::getenv("QT_PLUGIN_PATH"); paths && *paths)
        for (const std::string& path : split(paths, ':'))
            folders.push_back(QString::fromStdString(path) + QStringLiteral("/platforms"));
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return folders;
}

// A plugin is found by the keys in its metadata, as the toolkit finds it ("wayland" is
// libqwayland-generic.so); reading the metadata does not load the plugin.
bool pluginInstalled(std::string_view plugin) {
    const QString wanted = QString::fromUtf8(plugin.data(), static_cast<qsizetype>(plugin.size()));
    for (const QString& folder : pluginFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            const QPluginLoader loader(dir.filePath(file));
            const QJsonArray keys = loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
            for (const auto& key : keys)
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

// The connection that last found an X server answering, held until the toolkit has its own
// (letGoOfDisplayCheck): a server whose last client leaves starts over and refuses connections while it
// does, so letting go at once could make the toolkit fail on a server that had just answered.
xcb_connection_t* heldConnection = nullptr;

// A real connection, with the library that the plugin uses, so that every form of the display name
// (":1", "host:0.1", "unix:2", a TCP address) and the server's access control count as they will for it.
bool xServerAnswers(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool answered = connection && xcb_connection_has_error(connection) == 0;
    if (answered) {
        letGoOfDisplayCheck();
        heldConnection = connection;
    } else if (connection) {
        xcb_disconnect(connection);
    }
    return answered;
}

// The compositor's socket, found as the client library finds it: WAYLAND_SOCKET (an inherited
// connection), else WAYLAND_DISPLAY (default "wayland-0"), a path itself when absolute, otherwise a name
// in XDG_RUNTIME_DIR.
bool waylandCompositorAnswers() {
    if (const char* inherited = std::getenv("WAYLAND_SOCKET"); inherited && *inherited)
        return true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name && *name ? name : "wayland-0";
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    return result == 0;
}

} // namespace

void letGoOfDisplayCheck() {
    if (heldConnection)
        xcb_disconnect(heldConnection);
    heldConnection = nullptr;
}

DisplayProbes systemProbes() {
    return {[](const char* name) { return static_cast<const char*>(std::getenv(name)); }, pluginInstalled,
            xServerAnswers, waylandCompositorAnswers};
}

std::optional<std::string> reachablePlatform(const DisplayProbes& probes) {
    const char* named = probes.environment("QT_QPA_PLATFORM");
    const std::vector<std::string> candidates = named && *named ? split(named, ';') : sessionPlatforms(probes);
    for (const std::string& entry : candidates)
        if (reachable(probes, entry))
            return entry;
    return std::nullopt;
}

} // namespace platform::sysdlg
