#include "platform/sysdlg/portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace platform::sysdlg {

namespace {

const QString desktopService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");

bool setTo(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

// The one answer of a portal request. While it is awaited, an invisible modal dialog keeps the user out
// of the program's own windows, as our own dialog would: a second dialog asked for from under the first
// is not possible.
class PortalResponse final : public QObject {
    Q_OBJECT
public:
    PortalResponse() {
        m_blocker.setAttribute(Qt::WA_DontShowOnScreen);
        m_blocker.setWindowModality(Qt::ApplicationModal);
    }
    PortalReply reply;
    bool answered = false;

    void await() {
        if (!answered)
            m_blocker.exec();
    }

public slots:
    void response(uint code, const QVariantMap& results) {
        reply = {code, results};
        answered = true;
        m_blocker.done(0);
    }

private:
    QDialog m_blocker;
};

QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

bool portalAllowed(DialogFamily family) {
    if (setTo("VOSTREL_OWN_DIALOGS"))
        return false;
    return family != DialogFamily::Files || !setTo("VOSTREL_OWN_FILE_DIALOGS");
}

std::optional<PortalReply> requestPortal(const QString& interface, const QString& method,
                                         const QVariantList& arguments, QVariantMap options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    static int requests = 0;
    const QString token = QStringLiteral("vostrel%1").arg(++requests);
    PortalResponse response;
    // Subscribed before the call: the answer may come before the call's own reply is read.
    if (!bus.connect(desktopService, requestPath(bus, token), QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &response, SLOT(response(uint, QVariantMap))))
        return std::nullopt;
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(desktopService, desktopPath, interface, method);
    call.setArguments(arguments);
    call << options;
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt; // no portal, or none with this dialog
    response.await();
    return response.reply;
}

QString portalParent(QWidget* owner) {
    if (!owner || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:%1").arg(quintptr(owner->window()->winId()), 0, 16);
}

} // namespace platform::sysdlg

#include "portal_request.moc"
