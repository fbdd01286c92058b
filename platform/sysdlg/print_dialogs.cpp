#include "platform/sysdlg/print_dialogs.h"

#include "platform/com/cpp/guarded.h"
#include "platform/core/responder.h"
#include "platform/dialogs/message_box.h"
#include "platform/sysdlg/current_printer.h"
#include "platform/sysdlg/device_blocks.h"
#include "platform/sysdlg/dialog_thread.h"
#include "platform/sysdlg/global_memory.h"
#include "platform/sysdlg/portal_print.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(PrintDialog) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

bool listed(const std::string& name, const std::vector<std::string>& printers) {
    return std::find(printers.begin(), printers.end(), name) != printers.end();
}

// The queue a caller's names point at: the device names' full name, else the device mode's, which may
// be a longer name cut to 31 bytes; else the current printer, else the first.
std::string startingQueue(const std::optional<DEVMODEA>& mode, const std::optional<DeviceNames>& names,
                          const std::vector<std::string>& printers) {
    if (names && listed(names->device, printers))
        return names->device;
    if (mode) {
        const std::string cut = deviceNameOf(*mode);
        if (listed(cut, printers))
            return cut;
        if (cut.size() == CCHDEVICENAME - 1) {
            for (const std::string& printer : printers) {
                if (printer.compare(0, cut.size(), cut) == 0)
                    return printer;
            }
        }
    }
    PrintSettings current;
    if (currentSettings(current) && listed(current.deviceName, printers))
        return current.deviceName;
    return printers.front();
}

// Its settings to start from: the current printer's when it is that queue, else the queue's defaults.
PrintSettings startingSettings(const std::string& queue) {
    PrintSettings current;
    if (currentSettings(current) && current.deviceName == queue)
        return current;
    PrintSettings s = defaultSettings(queue).value_or(PrintSettings{});
    s.deviceName = queue;
    return s;
}

// A printer of its own for the dialog to work on, so that the current printer changes only when the
// caller applies the choice.
std::unique_ptr<QPrinter> printerWith(const PrintSettings& settings) {
    auto printer = std::make_unique<QPrinter>(
        QPrinterInfo::printerInfo(QString::fromStdString(settings.deviceName)), QPrinter::HighResolution);
    configure(*printer, settings);
    return printer;
}

std::optional<PrintSettings> showPrintDialog(const PrintDialogRequest& request) {
    const std::unique_ptr<QPrinter> held = printerWith(request.start);
    QPrinter& printer = *held;
    QPrintDialog dialog(&printer, ownerWindow(request.record.hwndOwner));
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintSettings chosen = settingsOf(printer);
    if (chosen.printQuality == SHORT(printer.resolution()) && request.start.printQuality < 0)
        chosen.printQuality = request.start.printQuality; // the dialog shows no quality: keep the code
    return chosen;
}

// The desktop's print dialog where a portal offers one, asked again after a choice that is not one of the
// print service's queues; ours where none answers. The page setup stays ours: the portal has no dialog
// for it alone.
//
// The desktop dialog's "Print to File" is such a choice. The answer is a device mode and device names,
// which name a queue; the file the dialog asked for has no place in them, and taking the queue the dialog
// opened on instead would print on paper what the user meant for a file. So the user is told that it is
// no printer here and chooses again, or cancels, which is a cancelled dialog.
std::optional<PrintSettings> askUser(const PrintDialogRequest& request) {
    QWidget* owner = ownerWindow(request.record.hwndOwner);
    while (portalAllowed(DialogFamily::Printing)) {
        const PortalPrintAnswer answer = askPortalToPrint(request, owner);
        if (answer.outcome == PortalOutcome::Unavailable)
            break;
        if (answer.outcome == PortalOutcome::Cancelled)
            return std::nullopt;
        if (listed(answer.settings.deviceName, request.printers))
            return answer.settings;
        MsgBox(Texts::tr("%1\nis not a printer of this system.\nChoose one of its printers and try again.")
                   .arg(QString::fromStdString(answer.settings.deviceName)),
               MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, Texts::tr("Print"), owner);
    }
    return showPrintDialog(request);
}

std::optional<PageSetupChoice> showPageSetupDialog(const PageSetupRequest& request) {
    const std::unique_ptr<QPrinter> held = printerWith(request.start);
    QPrinter& printer = *held;
    QPageSetupDialog dialog(&printer, ownerWindow(request.record.hwndOwner));
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PageSetupChoice choice;
    choice.settings = settingsOf(printer);
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Inch);
    choice.margins = {LONG(m.left() * 1000), LONG(m.top() * 1000), LONG(m.right() * 1000),
                      LONG(m.bottom() * 1000)};
    return choice;
}

// Hands the caller new blocks for the choice, freeing the ones it passed; false (nothing changed)
// when they cannot be made.
bool replaceBlocks(HGLOBAL& devMode, HGLOBAL& devNames, const PrintSettings& chosen) {
    HGLOBAL mode = makeDevModeBlock(chosen);
    HGLOBAL names = makeDevNamesBlock(deviceNamesOf(chosen.deviceName));
    if (!mode || !names) {
        GlobalFree(mode);
        GlobalFree(names);
        return false;
    }
    GlobalFree(devMode); // a dead or null handle is refused harmlessly
    GlobalFree(devNames);
    devMode = mode;
    devNames = names;
    return true;
}

} // namespace

} // namespace platform::sysdlg

using namespace platform::sysdlg;

extern "C" {

static BOOL printDlgBody(LPPRINTDLGA record) {
    if (!record || record->lStructSize != sizeof(PRINTDLGA))
        return 0;
    if (!ensureApplication())
        return 0;
    PrintDialogRequest request;
    request.record = *record;
    request.devMode = readDevMode(record->hDevMode);
    request.devNames = readDevNames(record->hDevNames);
    request.printers = printerNames();
    if (request.printers.empty())
        return 0; // no printer to print on
    const std::string queue = startingQueue(request.devMode, request.devNames, request.printers);
    request.start = startingSettings(queue);
    if (request.devMode)
        request.start = settingsFrom(*request.devMode, request.start);

    std::optional<PrintSettings> chosen;
    if (auto answer = platform::askResponder(request))
        chosen = *answer;
    else
        chosen = askUser(request);
    if (!chosen || !listed(chosen->deviceName, request.printers))
        return 0;
    return replaceBlocks(record->hDevMode, record->hDevNames, *chosen) ? 1 : 0;
}

static BOOL pageSetupDlgBody(LPPAGESETUPDLGA record) {
    if (!record || record->lStructSize != sizeof(PAGESETUPDLGA))
        return 0;
    if (!ensureApplication())
        return 0;
    PageSetupRequest request;
    request.record = *record;
    const std::vector<std::string> printers = printerNames();
    if (printers.empty())
        return 0;
    const auto mode = readDevMode(record->hDevMode);
    const auto names = readDevNames(record->hDevNames);
    QString fallback = QPrinterInfo::defaultPrinterName();
    std::string queue = mode || names ? startingQueue(mode, names, printers) : fallback.toStdString();
    if (!listed(queue, printers))
        queue = printers.front();
    request.start = defaultSettings(queue).value_or(PrintSettings{});
    request.start.deviceName = queue;
    if (mode)
        request.start = settingsFrom(*mode, request.start);

    std::optional<PageSetupChoice> choice;
    if (auto answer = platform::askResponder(request))
        choice = *answer;
    else
        choice = showPageSetupDialog(request);
    if (!choice || !listed(choice->settings.deviceName, printers))
        return 0;
    if (!replaceBlocks(record->hDevMode, record->hDevNames, choice->settings))
        return 0;
    // The paper and margins in the units the record asks for: thousandths of an inch unless hundredths
    // of a millimetre.
    const bool metric = record->Flags & PSD_INHUNDREDTHSOFMILLIMETERS;
    const QPageSize page(QPageSize::id(int(choice->settings.paperSize)));
    // From millimetres, which the toolkit keeps unrounded; its inches are cut to two places.
    QSizeF size = page.size(QPageSize::Millimeter) * (metric ? 100.0 : 1000.0 / 25.4);
    if (choice->settings.orientation == DMORIENT_LANDSCAPE)
        size.transpose();
    record->ptPaperSize = {LONG(std::lround(size.width())), LONG(std::lround(size.height()))};
    const double scale = metric ? 2.54 : 1.0; // margins come in thousandths of an inch
    record->rtMargin = {LONG(choice->margins.left * scale), LONG(choice->margins.top * scale),
                        LONG(choice->margins.right * scale), LONG(choice->margins.bottom * scale)};
    return 1;
}

// What the toolkit throws (memory running out, above all) is a failed dialog to the C caller.
BOOL PrintDlgA(LPPRINTDLGA record) {
    return com::guardedOr<BOOL>(0, [&] { return printDlgBody(record); });
}

BOOL PageSetupDlgA(LPPAGESETUPDLGA record) {
    return com::guardedOr<BOOL>(0, [&] { return pageSetupDlgBody(record); });
}

} // extern "C"
