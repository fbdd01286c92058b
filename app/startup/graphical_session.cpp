/*
 * Works out which window system the toolkit would use and probes whether it answers. A platform or
 * display from the command line takes precedence over its environment variable. The probing
 * lambdas note what was tried and with what result, and the first success returns an empty text.
 * Only when all candidates fail are those notes turned into the message.
 */
#include "app/startup/graphical_session.h"

#include "platform/sysdlg/display_probe.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(GraphicalSession) }; // the translator's context of this file's texts
} // namespace

namespace vostrel {

namespace {

// Gives one of three forms: "DISPLAY is not set", "DISPLAY=:0" when it was not probed, or
// "DISPLAY=:0 does not answer" after a probe.
QString described(const char* variable, const QString& value, bool looked, bool answers) {
    if (value.isEmpty())
        return Texts::tr("%1 is not set").arg(QLatin1String(variable));
    if (!looked)
        return QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
    return QStringLiteral("%1=%2 %3")
        .arg(QLatin1String(variable), value,
             answers ? Texts::tr("answers") : Texts::tr("does not answer"));
}

} // namespace

QString missingGraphicalSession(const SessionRequest& request) {
    const QString platform =
        request.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.platform;
    const QString display = request.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : request.display;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const platform::sysdlg::DisplayProbes probes = platform::sysdlg::systemProbes();

    bool lookedAtX = false, lookedAtWayland = false, xAnswers = false, waylandAnswered = false;
    const auto tryX = [&] {
        lookedAtX = true;
        // An empty display counts as no answer without calling the probe.
        return xAnswers = !display.isEmpty() && probes.xServerAnswers(display.toStdString());
    };
    const auto tryWayland = [&] {
        lookedAtWayland = true;
        return waylandAnswered = probes.waylandCompositorAnswers();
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
            // Only the name before the colon is compared. With "wayland;xcb:x" the compositor is
            // asked first and X only if that fails.
            if (answers(entry.section(QLatin1Char(':'), 0, 0)))
                return {};
        }
    } else {
        if (tryX())
            return {};
        // Reached only after X failed, so X wins when both answer.
        if (!wayland.isEmpty() && tryWayland()) {
            // The variable is set in this process's own environment, so it is still there when the
            // toolkit starts later.
            qputenv("QT_QPA_PLATFORM", "wayland");
            return {};
        }
    }

    QStringList found;
    found << (request.display.isEmpty() ? described("DISPLAY", display, lookedAtX, xAnswers)
                                        : Texts::tr("-display %1 does not answer").arg(display));
    found << described("WAYLAND_DISPLAY", wayland, lookedAtWayland && !wayland.isEmpty(), waylandAnswered);
    found << (request.platform.isEmpty() ? described("QT_QPA_PLATFORM", platform, false, false)
                                         : QStringLiteral("-platform %1").arg(platform));
    // With nothing set, the untranslated text in brackets reads "DISPLAY is not set,
    // WAYLAND_DISPLAY is not set, QT_QPA_PLATFORM is not set".
    return Texts::tr("needs a graphical session and found none (%1)")
        .arg(found.join(QStringLiteral(", ")));
}

} // namespace vostrel
