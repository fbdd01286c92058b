#include "platform/vfs/location.h"

#include "platform/bridge/error_text.h"
#include "platform/bridge/path_text.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cerrno>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(NetworkDrives) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

bool isArchiveName(const QString& path) {
    static const char* const endings[] = {".zip", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz", ".tar", ".7z", ".iso"};
    for (const char* ending : endings) {
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Error refused(const QString& typed, const QString& why) {
    // The two-argument arg() fills both places in one pass, so a "%2" in the typed text is not
    // taken for a placeholder.
    return errorFromText(EINVAL, Texts::tr("Cannot connect to \"%1\": %2").arg(typed, why));
}

QString notAnArchive() {
    return Texts::tr("only an archive file (.zip, .tar.gz, ...) can be opened as a drive.");
}

} // namespace

Result<QString> mountLocation(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return refused(typed, Texts::tr("no location was given."));
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QByteArray fileLocation;
        if (text.startsWith(QLatin1Char('/'))) {
            if (!isArchiveName(text))
                return refused(text, notAnArchive());
            // From the name's bytes, so that a name that is not UTF-8 reaches the same file.
            const std::string bytes = pathToBytes(text);
            fileLocation = "file://" + QUrl::toPercentEncoding(QByteArray(bytes.data(), qsizetype(bytes.size())), "/");
        } else {
            const QUrl file(text, QUrl::StrictMode);
            if (!file.isValid() || !file.isLocalFile() || !isArchiveName(file.path()))
                return refused(text, notAnArchive());
            fileLocation = file.toEncoded(QUrl::FullyEncoded);
        }
        // The archive backend takes the file's own location, escaped whole twice, as its host: in that
        // form GIO also finds the mount again once it is made.
        const QByteArray host = QUrl::toPercentEncoding(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(fileLocation))));
        return QStringLiteral("archive://") + QString::fromLatin1(host);
    }
    static const char* const schemes[] = {"sftp", "smb", "ftp", "ftps", "dav", "davs", "archive", "afp", "nfs"};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Text such as "server/share" parses as a relative URL with no scheme, so the empty scheme has
    // to be tested besides isValid().
    if (!url.isValid() || scheme.isEmpty())
        return refused(text, Texts::tr("this is not a location; write it as sftp://user@server/folder, "
                                            "smb://server/share, ftp://server or a path to an archive file."));
    if (std::none_of(std::begin(schemes), std::end(schemes), [&](const char* s) { return scheme == QLatin1String(s); }))
        return refused(text, Texts::tr("\"%1\" locations cannot be opened as a drive.").arg(scheme));
    if (url.host().isEmpty())
        return refused(text, Texts::tr("the location names no server."));
    // Full encoding leaves only ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

} // namespace platform
