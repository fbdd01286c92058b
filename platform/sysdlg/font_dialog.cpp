#include "platform/sysdlg/font_dialog.h"

#include "platform/com/cpp/guarded.h"
#include "platform/core/responder.h"
#include "platform/sysdlg/current_printer.h"
#include "platform/sysdlg/dialog_thread.h"
#include "platform/sysdlg/font_choice.h"
#include "platform/sysdlg/font_picker.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace platform::sysdlg {

namespace {

// The toolkit names a family that several foundries make with the foundry in brackets ("Nimbus Sans
// [urw]"); the record's face names carry the family alone.
std::string familyName(const QString& family) {
    QString name = family;
    const qsizetype bracket = name.indexOf(QLatin1String(" ["));
    if (bracket > 0 && name.endsWith(QLatin1Char(']')))
        name.truncate(bracket);
    return name.toStdString();
}

std::vector<std::string> screenFonts() {
    std::vector<std::string> out;
    for (const QString& family : QFontDatabase::families()) {
        std::string name = familyName(family);
        if (!QFontDatabase::isPrivateFamily(family) && !offeredFace(name, out))
            out.push_back(std::move(name));
    }
    return out;
}

// The face the system shows for `face`: itself when installed, else the font configuration's substitute.
std::string shownFace(const std::string& face, const std::vector<std::string>& offered) {
    if (auto present = offeredFace(face, offered))
        return *present;
    return familyName(QFontInfo(QFont(QString::fromStdString(face))).family());
}

// The average character width of the chosen face at its size, in pixels at 96 to the inch.
LONG averageWidth(const FontChoice& choice) {
    QFont font(QString::fromStdString(choice.face));
    font.setPixelSize(std::max(1, int(std::lround(choice.pointSize * 96.0 / 720.0))));
    font.setWeight(QFont::Weight(std::clamp(choice.weight, 1, 1000)));
    font.setItalic(choice.italic);
    font.setStretch(std::clamp(choice.width, 1, 4000));
    if (!choice.style.empty())
        font.setStyleName(QString::fromStdString(choice.style));
    return LONG(QFontMetrics(font).averageCharWidth());
}

} // namespace

} // namespace platform::sysdlg

using namespace platform::sysdlg;

extern "C" {

static BOOL chooseFontBody(LPCHOOSEFONTA record) {
    if (!record || record->lStructSize != sizeof(CHOOSEFONTA) || !record->lpLogFont)
        return 0;
    if (!ensureApplication())
        return 0;
    FontDialogRequest request;
    request.record = *record;
    request.logFont = *record->lpLogFont;
    if (record->Flags & CF_PRINTERFONTS)
        request.printerFonts = printerFonts(record->hDC);

    std::vector<std::string> offered;
    if (record->Flags & CF_SCREENFONTS || !(record->Flags & CF_PRINTERFONTS))
        offered = screenFonts();
    for (const std::string& font : request.printerFonts) {
        if (!offeredFace(font, offered))
            offered.push_back(font);
    }
    std::sort(offered.begin(), offered.end());
    const std::string start =
        record->Flags & CF_INITTOLOGFONTSTRUCT ? faceNameOf(request.logFont) : std::string();
    request.startFace = shownFace(start.empty() ? "Sans Serif" : start, offered);

    std::optional<FontChoice> choice;
    if (auto answer = platform::askResponder(request)) {
        choice = *answer;
    } else {
        FontPicker picker(request, offered, ownerWindow(record->hwndOwner));
        if (picker.exec() == QDialog::Accepted)
            choice = picker.choice();
    }
    // A responder's answer is held to the dialog's rules too: it stands for what the user got through.
    if (!choice || refusal(*choice, *record, offered))
        return 0;
    if (auto spelled = offeredFace(choice->face, offered))
        choice->face = *spelled; // as the system spells it, whatever the case typed

    const bool fromPrinter = offeredFace(choice->face, request.printerFonts).has_value();
    const LONG width = choice->width != 100 ? averageWidth(*choice) : 0;
    writeChoice(*choice, fromPrinter, width, *record, *record->lpLogFont);
    return 1;
}

// What the toolkit throws (memory running out, above all) is a failed dialog to the C caller.
BOOL ChooseFontA(LPCHOOSEFONTA record) {
    return com::guardedOr<BOOL>(0, [&] { return chooseFontBody(record); });
}

} // extern "C"
