/*
 * Collects the folders offered beside the file list. chooserPlaces() passes the home folder, the
 * standard folders, the volumes and the bookmarks through one filter that drops repeats, so the
 * order of these steps decides both the order shown and which label a shared folder gets.
 * gtkBookmarks() only parses text and leaves reading the file to its caller.
 */
#include "platform/sysdlg/chooser_places.h"

#include "platform/bridge/path_text.h"
#include "platform/forms/volumes.h"
#include "platform/sysdlg/file_choice.h"
#include "platform/sysdlg/portal_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileChooser) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

// A variable that is set but empty counts as unset.
QString configHome() {
    const QByteArray own = qgetenv("XDG_CONFIG_HOME");
    return own.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QString::fromLocal8Bit(own);
}

} // namespace

std::vector<Place> gtkBookmarks(const std::string& text) {
    std::vector<Place> places;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Otherwise a file with CRLF line ends would carry the '\r' into the label, or into the
        // path when there is none.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t space = line.find(' ');
        const std::optional<std::string> path = pathOfFileUri(line.substr(0, space));
        if (!path)
            continue;
        const std::string normal = lexicallyNormal(*path);
        const std::string label = space == std::string::npos ? std::string() : line.substr(space + 1);
        places.push_back({label.empty() ? pathFromBytes(normal == "/" ? normal : baseName(normal)) : QString::fromUtf8(label),
                          pathFromBytes(normal)});
    }
    return places;
}

std::vector<Place> chooserPlaces() {
    std::vector<Place> places;
    // The first place with a path wins: a bookmark of the home folder is dropped and "Home" stays.
    // Paths are compared as text.
    auto add = [&](const Place& place) {
        const bool seen = std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.path == place.path; });
        if (!seen && !place.path.isEmpty())
            places.push_back(place);
    };
    const QString home = QDir::homePath();
    add({Texts::tr("Home"), home});
    using L = QStandardPaths::StandardLocation;
    for (const L location : {L::DesktopLocation, L::DocumentsLocation, L::DownloadLocation, L::MusicLocation,
                             L::PicturesLocation, L::MoviesLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && path != home && QDir(path).exists())
            add({QStandardPaths::displayName(location), path});
    }
    for (const Volume& volume : workVolumes())
        add({volume.mountPoint == QLatin1String("/") ? Texts::tr("File System") : volume.mountPoint, volume.mountPoint});
    // A bookmarks file that cannot be opened simply adds nothing.
    std::ifstream file(pathToBytes(configHome() + QStringLiteral("/gtk-3.0/bookmarks")));
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        for (const Place& bookmark : gtkBookmarks(text.str()))
            add(bookmark);
    }
    return places;
}

} // namespace platform::sysdlg
