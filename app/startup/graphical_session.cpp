#include "app/startup/graphical_session.h"

#include <QStringList>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vostrel {

namespace {

// Connects the way the toolkit's X plugin will, through the X library it loads too (so DISPLAY,
// XAUTHORITY and the server's access rules are honoured alike), and lets go at once.
bool xServerAnswers(const QString& display) {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool answers = false;
    if (connect && hasError && disconnect) {
        const QByteArray name = display.toLocal8Bit();
        void* connection = connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
        answers = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    ::dlclose(xcb);
    return answers;
}

// The compositor's socket as the Wayland client library finds it: WAYLAND_DISPLAY (by default
// "wayland-0") in XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself when it is an absolute path.
bool waylandAnswers() {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true; // a socket already connected, handed over by whoever started us
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

QString described(const char* variable, const QString& value, bool looked, bool answers) {
    if (value.isEmpty())
        return QStringLiteral("%1 is not set").arg(QLatin1String(variable));
    if (!looked)
        return QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
    return QStringLiteral("%1=%2 %3")
        .arg(QLatin1String(variable), value,
             answers ? QStringLiteral("answers") : QStringLiteral("does not answer"));
}

} // namespace

QString missingGraphicalSession(const SessionRequest& request) {
    const QString platform =
        request.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.platform;
    const QString display = request.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : request.display;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");

    bool lookedAtX = false, lookedAtWayland = false, xAnswers = false, waylandAnswered = false;
    const auto tryX = [&] {
        lookedAtX = true;
        return xAnswers = !display.isEmpty() && xServerAnswers(display);
    };
    const auto tryWayland = [&] {
        lookedAtWayland = true;
        return waylandAnswered = waylandAnswers();
    };

    const auto answers = [&](const QString& plugin) {
        if (plugin == QLatin1String("xcb"))
            return tryX();
        if (plugin.startsWith(QLatin1String("wayland")))
            return tryWayland();
        return true; // offscreen, vnc, eglfs and the like have no display server to ask
    };
    if (!platform.isEmpty()) {
        // A list tried in turn, each entry a plugin name with its options after a colon.
        for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (answers(entry.section(QLatin1Char(':'), 0, 0)))
                return {};
        }
    } else {
        if (tryX())
            return {};
        if (!wayland.isEmpty() && tryWayland()) {
            qputenv("QT_QPA_PLATFORM", "wayland");
            return {};
        }
    }

    QStringList found;
    found << (request.display.isEmpty() ? described("DISPLAY", display, lookedAtX, xAnswers)
                                        : QStringLiteral("-display %1 does not answer").arg(display));
    found << described("WAYLAND_DISPLAY", wayland, lookedAtWayland && !wayland.isEmpty(), waylandAnswered);
    found << (request.platform.isEmpty() ? described("QT_QPA_PLATFORM", platform, false, false)
                                         : QStringLiteral("-platform %1").arg(platform));
    return QStringLiteral("needs a graphical session and found none (%1)")
        .arg(found.join(QStringLiteral(", ")));
}

} // namespace vostrel
