/*
 * Turns an open or save record into one FileChooser portal call, and the reply back into local
 * paths and a filter index. askPortal drives it: the record's filters and starting point become
 * options, requestPortal waits for the answer, and pathOfFileUri decodes each URI that comes back.
 * The stream operators fix the bus signature, so writing and reading must name the same fields in
 * the same order. The types they serve have to be registered with Qt D-Bus before a filter goes
 * into a variant.
 */
#include "platform/sysdlg/portal_chooser.h"

#include "platform/core/hex.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>

#include <cctype>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileChooser) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

// The portal's filter: a name and its patterns, each a kind (0 a glob) and the pattern: (sa(us)).
struct PortalPattern {
    // The C++ type picks the "u" in the signature; a signed or wider integer here would change
    // what goes on the bus.
    uint kind = 0;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

// The structure calls make the two fields one (us) value; without them they would be marshalled as
// two separate arguments.
QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& p) {
    out.beginStructure();
    out << p.kind << p.pattern;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& p) {
    in.beginStructure();
    in >> p.kind >> p.pattern;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& f) {
    out.beginStructure();
    out << f.name << f.patterns;
    out.endStructure();
    return out;
}
// Reads current_filter in askPortal; the pattern list goes through PortalPattern's own operator
// above.
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& f) {
    in.beginStructure();
    in >> f.name >> f.patterns;
    in.endStructure();
    return in;
}

} // namespace

} // namespace platform::sysdlg

// The macro specialises a Qt template, so it stands outside the namespace, which is closed and
// reopened around it, and ahead of the first use of the types in askPortal.
Q_DECLARE_METATYPE(platform::sysdlg::PortalPattern)
Q_DECLARE_METATYPE(platform::sysdlg::PortalFilter)

namespace platform::sysdlg {

namespace {

// A path as the portal takes it: bytes ending in a NUL.
QByteArray bytesArgument(const std::string& path) {
    // QByteArray's built-in terminator is not counted in its size and would not be sent, so the
    // NUL is appended as data: "/tmp" travels as five bytes.
    QByteArray out(path.data(), qsizetype(path.size()));
    out.append('\0');
    return out;
}

PortalFilter portalFilter(const FileFilter& filter) {
    PortalFilter out{QString::fromUtf8(filter.description.data(), qsizetype(filter.description.size())), {}};
    // As a glob "*.*" would demand a dot and hide a file such as "README", so it is sent as "*".
    for (const std::string& pattern : filter.patterns)
        out.patterns.push_back({0, QString::fromUtf8(caseFreeGlob(pattern == "*.*" ? "*" : pattern).c_str())});
    // A filter without patterns would match no file at all; it shows everything instead.
    if (out.patterns.isEmpty())
        out.patterns.push_back({0, QStringLiteral("*")});
    return out;
}

} // namespace

// The argument selects the overload shared by the dialog families, so this does not call itself.
bool portalAllowed() {
    return portalAllowed(DialogFamily::Files);
}

// Characters inside a bracket class are copied unchanged, since classes do not nest: "[0-9]a"
// becomes "[0-9][aA]".
std::string caseFreeGlob(const std::string& pattern) {
    std::string out;
    bool inClass = false;
    for (const char c : pattern) {
        if (c == '[')
            inClass = true;
        else if (c == ']')
            inClass = false;
        // isalpha is undefined for a negative char, hence the unsigned copy; the 0x80 limit keeps
        // the bytes of a UTF-8 sequence together whatever the locale calls a letter.
        const unsigned char u = static_cast<unsigned char>(c);
        if (!inClass && std::isalpha(u) && u < 0x80)
            out += std::string("[") + char(std::tolower(u)) + char(std::toupper(u)) + "]";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> pathOfFileUri(const std::string& uri) {
    static const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // Both digits must lie inside the string; a cut-off escape such as "%4" at the end gets -1
        // and the whole URI is refused.
        const int high = i + 2 < uri.size() ? hexDigitValue(uri[i + 1]) : -1;
        const int low = i + 2 < uri.size() ? hexDigitValue(uri[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        path += char(high * 16 + low);
        // Steps over the two digits; the loop's own increment then passes the last of them.
        i += 2;
    }
    if (path.empty() || path.front() != '/')
        return std::nullopt; // file://host/… names another machine
    return path;
}

PortalAnswer askPortal(FileDialogKind kind, const OPENFILENAMEA& record, QWidget* owner) {
    // Qt D-Bus cannot marshal a type it has not been told about, so this comes before any filter
    // is built. Repeating it on later calls is harmless.
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();

    const bool open = kind == FileDialogKind::Open;
    QVariantMap options;
    options.insert(QStringLiteral("modal"), true);
    const std::vector<FileFilter> filters = parseFilters(record.lpstrFilter);
    if (!filters.empty()) {
        QList<PortalFilter> list;
        for (const FileFilter& filter : filters)
            list.push_back(portalFilter(filter));
        options.insert(QStringLiteral("filters"), QVariant::fromValue(list));
        // The portal expects the current filter to be one of those in "filters", so it is taken
        // from the same list, which keeps the order of the parsed filters.
        options.insert(QStringLiteral("current_filter"),
                       QVariant::fromValue(list[qsizetype(initialFilter(record.nFilterIndex, filters.size()))]));
    }
    // Multiple selection needs both flags, and is never asked for when saving.
    if (open && (record.Flags & OFN_ALLOWMULTISELECT) && (record.Flags & OFN_EXPLORER))
        options.insert(QStringLiteral("multiple"), true);
    const StartingPoint start = startingPoint(record);
    // The starting folder goes to both; a portal of version 3 (1.16) takes it for saving only and opens
    // where it opened last, as the desktop's own programs do.
    if (!start.folder.empty())
        options.insert(QStringLiteral("current_folder"), bytesArgument(lexicallyNormal(start.folder)));
    if (!open && !start.name.empty())
        options.insert(QStringLiteral("current_name"), QString::fromUtf8(start.name.c_str()));

    // A null title and an empty one both fall back to the default for the kind of dialog.
    const QString title = record.lpstrTitle && *record.lpstrTitle ? QString::fromUtf8(record.lpstrTitle)
                          : open                                 ? Texts::tr("Open")
                                                                 : Texts::tr("Save As");
    const std::optional<PortalReply> response =
        requestPortal(QStringLiteral("org.freedesktop.portal.FileChooser"),
                      open ? QStringLiteral("OpenFile") : QStringLiteral("SaveFile"), {portalParent(owner), title},
                      options);
    // The empty answer carries the default outcome, Unavailable, which lets the caller show its
    // own dialog.
    if (!response)
        return {}; // no portal, or none with a file chooser
    // 1 is Cancel, 2 the dialog ended otherwise (closed, Escape): the user has seen the desktop's
    // dialog and left it, so ours is not shown after it.
    if (response->code != 0)
        return {PortalOutcome::Cancelled, {}};

    PortalAnswer answer{PortalOutcome::Chosen, {}};
    // A URI that is not a local file is dropped and the rest are kept; the choice fails only when
    // none remains.
    for (const QString& uri : response->results.value(QStringLiteral("uris")).toStringList())
        if (auto path = pathOfFileUri(uri.toStdString()))
            answer.choice.paths.push_back(lexicallyNormal(*path));
    if (answer.choice.paths.empty())
        return {PortalOutcome::Cancelled, {}}; // only places that are not files here
    const QVariant current = response->results.value(QStringLiteral("current_filter"));
    // The filter arrives still marshalled and is matched by name against the parsed filters. The
    // index is one-based, so the first filter gives 1; with no match filterIndex is left as it
    // was.
    if (current.isValid()) {
        PortalFilter chosen;
        current.value<QDBusArgument>() >> chosen;
        for (std::size_t i = 0; i < filters.size(); ++i)
            if (QString::fromUtf8(filters[i].description.c_str()) == chosen.name)
                answer.choice.filterIndex = DWORD(i + 1);
    }
    return answer;
}

} // namespace platform::sysdlg

