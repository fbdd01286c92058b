/*
 * Translates PrintSettings to and from the Print portal's keyed maps and runs one PreparePrint
 * exchange with them. askPortalToPrint sends the start settings as two maps, waits in
 * requestPortal, and hands the two returned maps to settingsFromPortal, which lays them over the
 * same start settings. The name tables link the dialog's words to device mode codes: duplex is
 * translated both ways, quality and paper bin only on the way back.
 */
#include "platform/sysdlg/portal_print.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QPageSize>
#include <QSizeF>

#include <algorithm>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(PrintDialog) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

// The paper bins, by the names print drivers give them and the desktop's dialog hands back.
struct NamedBin {
    const char* name; // lower case
    SHORT code;
};
// Searched by name only, so two names may share a code: "upper" and "onlyone" both give 1.
constexpr NamedBin namedBins[] = {
    {"upper", 1},     {"onlyone", 1},   {"lower", 2},          {"middle", 3},   {"manual", 4},
    {"envelope", 5},  {"envmanual", 6}, {"auto", DMBIN_AUTO}, {"tractor", 8},  {"smallformat", 9},
    {"largeformat", 10}, {"largecapacity", 11}, {"cassette", 14}, {"formsource", 15},
};

struct NamedQuality {
    const char* name;
    SHORT code;
};
constexpr NamedQuality namedQualities[] = {
    {"draft", DMRES_DRAFT}, {"low", DMRES_LOW}, {"normal", DMRES_MEDIUM}, {"high", DMRES_HIGH}};

// The toolkit's duplex names say which way the sheet turns: "horizontal" is bound on the long edge.
struct NamedDuplex {
    const char* name;
    SHORT code;
};
// The names cross over because DMDUP_VERTICAL means long-edge binding. Pairing the like-sounding
// names would turn the sheets on the wrong edge.
constexpr NamedDuplex namedDuplexes[] = {
    {"simplex", DMDUP_SIMPLEX}, {"horizontal", DMDUP_VERTICAL}, {"vertical", DMDUP_HORIZONTAL}};

// Only the looked-up name is lowered, so table entries must be lower case to be found. An empty or
// unknown name gives nothing, and the caller then leaves its setting alone.
template <typename Table>
std::optional<SHORT> codeNamed(const Table& table, const QString& name) {
    const QByteArray key = name.toLower().toUtf8();
    for (const auto& entry : table)
        if (key == entry.name)
            return entry.code;
    return std::nullopt;
}

// A code outside the table gives an empty string, which makes portalSettings leave the key out.
template <typename Table>
QString nameOf(const Table& table, SHORT code) {
    for (const auto& entry : table)
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    return {};
}

// A value of the portal's maps as text; the page setup's sizes come as numbers.
QString text(const QVariantMap& map, const char* key) {
    // A missing key yields an invalid variant and so an empty string, which settingsFromPortal
    // takes as "not there".
    return map.value(QString::fromLatin1(key)).toString();
}

} // namespace

QVariantMap portalSettings(const PrintSettings& settings) {
    QVariantMap out;
    out.insert(QStringLiteral("printer"), QString::fromUtf8(settings.deviceName.c_str()));
    // A count of zero or less is sent as one copy.
    out.insert(QStringLiteral("n-copies"), QString::number(std::max<SHORT>(settings.copies, 1)));
    // Any code other than landscape, an unset one included, goes out as portrait; colour below
    // likewise counts as on unless it is monochrome.
    out.insert(QStringLiteral("orientation"),
               settings.orientation == DMORIENT_LANDSCAPE ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    if (const QString duplex = nameOf(namedDuplexes, settings.duplex); !duplex.isEmpty())
        out.insert(QStringLiteral("duplex"), duplex);
    out.insert(QStringLiteral("use-color"),
               settings.color == DMCOLOR_MONOCHROME ? QStringLiteral("false") : QStringLiteral("true"));
    return out;
}

QVariantMap portalPageSetup(const PrintSettings& settings) {
    // The cast picks the overload that takes a Windows paper code: 9 gives A4. A code Qt does not
    // know makes the page invalid, and the empty map then proposes no paper.
    const QPageSize page(QPageSize::id(int(settings.paperSize)));
    if (!page.isValid())
        return {};
    const QSizeF mm = page.size(QPageSize::Millimeter);
    QVariantMap out;
    out.insert(QStringLiteral("PPDName"), page.key());
    out.insert(QStringLiteral("DisplayName"), page.name());
    // The sizes are those of the unturned sheet: landscape A4 still goes out as 210 by 297, with
    // Orientation telling how it lies.
    out.insert(QStringLiteral("Width"), mm.width());
    out.insert(QStringLiteral("Height"), mm.height());
    out.insert(QStringLiteral("Orientation"),
               settings.orientation == DMORIENT_LANDSCAPE ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    return out;
}

PrintSettings settingsFromPortal(const QVariantMap& settings, const QVariantMap& pageSetup,
                                 const PrintSettings& start) {
    // Starting from a copy is what keeps a setting the reply does not mention; each step below
    // overwrites only what it understood.
    PrintSettings out = start;
    if (const QString printer = text(settings, "printer"); !printer.isEmpty())
        out.deviceName = printer.toStdString();
    bool number = false;
    const int copies = text(settings, "n-copies").toInt(&number);
    // The cap comes before the narrowing cast: 70000 becomes 9999, where a bare cast to SHORT
    // would wrap to 4464. Zero, negative numbers and text that is no number keep the start's
    // count.
    if (number && copies >= 1)
        out.copies = SHORT(std::min(copies, 9999));
    // The page setup's orientation is the one the dialog shows; the settings' is the older one's.
    QString orientation = text(pageSetup, "Orientation");
    if (orientation.isEmpty())
        orientation = text(settings, "orientation");
    // Looks for the word inside the value, so "reverse_landscape" counts as landscape too.
    if (orientation.contains(QLatin1String("landscape")))
        out.orientation = DMORIENT_LANDSCAPE;
    else if (orientation.contains(QLatin1String("portrait")))
        out.orientation = DMORIENT_PORTRAIT;
    if (auto duplex = codeNamed(namedDuplexes, text(settings, "duplex")))
        out.duplex = *duplex;
    // Any text other than exactly "false" means colour; only a missing or empty value keeps the
    // start's.
    if (const QString color = text(settings, "use-color"); !color.isEmpty())
        out.color = color == QLatin1String("false") ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    if (auto quality = codeNamed(namedQualities, text(settings, "quality")))
        out.printQuality = *quality;
    if (auto bin = codeNamed(namedBins, text(settings, "default-source")))
        out.defaultSource = *bin;
    const double width = pageSetup.value(QStringLiteral("Width")).toDouble();
    const double height = pageSetup.value(QStringLiteral("Height")).toDouble();
    // An absent size reads as 0 and fails this test, so the paper stays as it was.
    if (width > 0 && height > 0) {
        // The fuzzy match absorbs rounding in the millimetres, so 210 by 296.9 is still A4.
        const QPageSize::PageSizeId id =
            QPageSize::id(QSizeF(width, height), QPageSize::Millimeter, QPageSize::FuzzyMatch);
        // Qt gives 0 for a size without a Windows code; such a size, like a custom one, leaves
        // paperSize unchanged.
        if (const int code = QPageSize::windowsId(id); id != QPageSize::Custom && code > 0)
            out.paperSize = SHORT(code);
    }
    return out;
}

PortalPrintAnswer askPortalToPrint(const PrintDialogRequest& request, QWidget* owner) {
    QVariantMap options;
    options.insert(QStringLiteral("modal"), true);
    // The list holds the call's arguments in the order PreparePrint takes them: parent window,
    // title, settings, page setup; the options follow.
    const std::optional<PortalReply> reply = requestPortal(
        QStringLiteral("org.freedesktop.portal.Print"), QStringLiteral("PreparePrint"),
        {portalParent(owner), Texts::tr("Print"), portalSettings(request.start), portalPageSetup(request.start)},
        options);
    if (!reply)
        return {};
    // Any other end of a dialog that was shown is a cancel, so the caller does not put up a second
    // one.
    if (reply->code != 0)
        return {PortalOutcome::Cancelled, {}};
    // The maps arrive as the bus's own arguments inside the results.
    const auto map = [&](const char* key) {
        const QVariant value = reply->results.value(QString::fromLatin1(key));
        // A nested map is still marshalled, and toMap() on it would give an empty map, so it is
        // cast first. A missing key falls through to an empty map, and the start settings stand.
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value.toMap();
    };
    return {PortalOutcome::Chosen, settingsFromPortal(map("settings"), map("page-setup"), request.start)};
}

} // namespace platform::sysdlg
