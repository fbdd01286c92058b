#include "platform/sysdlg/color_dialog.h"

#include "platform/com/cpp/guarded.h"
#include "platform/core/responder.h"
#include "platform/sysdlg/color_dialog_request.h"
#include "platform/sysdlg/dialog_thread.h"

#include <QColorDialog>
#include <QCoreApplication>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(ColorDialog) }; // the translator's context of this file's texts
} // namespace

namespace {

QColor qcolor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF colorref(const QColor& c) {
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

// The toolkit's dialog, with the table's colours as its custom colours (which the toolkit keeps for the
// whole process, so they are set on every call and read back before anything else can change them).
std::optional<platform::sysdlg::ColorChoice> showDialog(const platform::sysdlg::ColorDialogRequest& request) {
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, qcolor(request.customColors[std::size_t(i)]));
    QColorDialog dialog(request.record.Flags & CC_RGBINIT ? qcolor(request.record.rgbResult)
                                                          : QColor(Qt::black),
                        platform::sysdlg::ownerWindow(request.record.hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(Texts::tr("Color"));
    dialog.setObjectName(QStringLiteral("colorDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    platform::sysdlg::ColorChoice choice;
    choice.color = colorref(dialog.selectedColor());
    for (int i = 0; i < 16; ++i)
        choice.customColors[std::size_t(i)] = colorref(QColorDialog::customColor(i));
    return choice;
}

} // namespace

extern "C" {

static BOOL chooseColorBody(LPCHOOSECOLORA record) {
    if (!record || record->lStructSize != sizeof(CHOOSECOLORA))
        return 0;
    if (!platform::sysdlg::ensureApplication())
        return 0;
    platform::sysdlg::ColorDialogRequest request;
    request.record = *record;
    if (record->lpCustColors)
        std::copy_n(record->lpCustColors, 16, request.customColors.begin());

    std::optional<platform::sysdlg::ColorChoice> choice;
    if (auto answer = platform::askResponder(request))
        choice = *answer;
    else
        choice = showDialog(request);
    if (!choice)
        return 0;
    record->rgbResult = choice->color & 0x00FFFFFFu;
    if (record->lpCustColors)
        std::copy_n(choice->customColors.begin(), 16, record->lpCustColors);
    return 1;
}

// What the toolkit throws (memory running out, above all) is a failed dialog to the C caller.
BOOL ChooseColorA(LPCHOOSECOLORA record) {
    return com::guardedOr<BOOL>(0, [&] { return chooseColorBody(record); });
}

} // extern "C"
