// The printers of the test run's own print service: the list, the current printer and its settings,
// the print dialog's blocks, and ShowPrinter changing the current printer for real, so that a job
// printed afterwards carries the chosen settings and the font dialog lists that printer's fonts.

#include "print_service.h"
#include "printer_text.h"

#include "dialogctl/pendlow.h"
#include "dialogctl/user_control_object.h"
#include "platform/com/com.h"
#include "platform/com/cpp/values.h"
#include "platform/sysdlg/current_printer.h"
#include "platform/sysdlg/device_blocks.h"
#include "platform/sysdlg/font_dialog_request.h"
#include "platform/sysdlg/global_memory.h"
#include "platform/sysdlg/print_dialog_request.h"
#include "support/scripted_responder.h"

#include <QPainter>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>

using namespace platform::sysdlg;
using namespace printing_tests;

namespace {

std::string text(PrinterText which) {
    return currentPrinterText(which);
}

SHORT setting(PrinterSetting which) {
    SHORT value = 0;
    EXPECT_EQ(PrinterGetSetting(which, &value), PRINTER_OK);
    return value;
}

// Returns the queue's place in the list, or -1 when no entry has that name. If the count cannot be
// read it stays 0 and the loop never runs, so that also ends in -1.
INT indexOf(const std::string& queue) {
    INT count = 0;
    PrintersCount(&count);
    for (INT i = 0; i < count; ++i) {
        char name[256];
        SIZE_T length = 0;
        if (PrintersGetText(i, PRINTER_DEVICE_NAME, name, sizeof name, &length) == PRINTER_OK && name == queue)
            return i;
    }
    return -1;
}

// A job as the print service keeps it.
struct Job {
    int id = 0;
    std::string printer; // the queue's URI
    int copies = 1;
    int orientation = 0; // orientation-requested: 3 portrait, 4 landscape
    std::string sides;
};

// Asks for finished jobs too, because a job sent to a queue on file:/dev/null can be done before
// the question is asked. Without an answer from the service the list is empty.
std::vector<Job> jobs() {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "job-printer-uri", "copies", "orientation-requested", "sides"};
    // The 5 is the number of names in the list above and has to change with it.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    std::vector<Job> out;
    // cupsDoRequest frees the request itself, so only the response is deleted below.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Each job is a group of its own; a nameless attribute separates one from the next.
    bool inJob = false;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
            inJob = false;
            continue;
        }
        // The first job attribute after a break opens a new entry. Attributes may come in any
        // order, and one the service leaves out keeps the default in Job.
        if (!inJob)
            out.emplace_back();
        inJob = true;
        const std::string n = name;
        if (n == "job-id")
            out.back().id = ippGetInteger(a, 0);
        else if (n == "job-printer-uri")
            out.back().printer = ippGetString(a, 0, nullptr);
        else if (n == "copies")
            out.back().copies = ippGetInteger(a, 0);
        else if (n == "orientation-requested")
            out.back().orientation = ippGetInteger(a, 0);
        else if (n == "sides")
            out.back().sides = ippGetString(a, 0, nullptr);
    }
    ippDelete(response);
    // Ids grow with each new job, so after sorting the last entry is the newest, which the
    // ShowPrinter test relies on.
    std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return out;
}

com::Ptr<pendlow::UserControlObject> placedControl() {
    auto control = com::make<pendlow::UserControlObject>();
    control->InitProperties();
    return control;
}

// Calls the method by its dispatch id with no arguments, through IDispatch as a scripting host
// does. The cast needs _UserControl1 to begin with the IDispatch methods.
HRESULT show(const com::Ptr<pendlow::UserControlObject>& control, DISPID id) {
    com::Variant result;
    return ComDispatchCall(reinterpret_cast<IDispatch*>(control->as<_UserControl1>()), id, nullptr, 0,
                           result.put(), nullptr);
}

} // namespace

TEST(Printers, ListTheServicesQueuesWithTheirDriversAndDevices) {
    REQUIRE_PRINT_SERVICE();
    INT count = 0;
    ASSERT_EQ(PrintersCount(&count), PRINTER_OK);
    ASSERT_EQ(count, 2);
    ASSERT_GE(indexOf(defaultQueue), 0);
    ASSERT_GE(indexOf(longQueue), 0);

    // The current printer starts as the service's default, with its texts.
    EXPECT_EQ(text(PRINTER_DEVICE_NAME), defaultQueue);
    EXPECT_EQ(text(PRINTER_DRIVER_NAME), "Generic PostScript Printer");
    EXPECT_EQ(text(PRINTER_PORT), "file:/dev/null");
    // A text longer than the buffer is cut, NUL-terminated, with its whole length told.
    char small[4];
    SIZE_T length = 0;
    // Four bytes hold three characters and the NUL, so the name arrives as "Off". The call still
    // succeeds; a caller notices the cut only because the length told is larger than the buffer.
    ASSERT_EQ(PrintersGetText(indexOf(longQueue), PRINTER_DEVICE_NAME, small, sizeof small, &length), PRINTER_OK);
    EXPECT_STREQ(small, "Off");
    EXPECT_EQ(length, std::strlen(longQueue));
    EXPECT_EQ(PrintersGetText(count, PRINTER_DEVICE_NAME, small, sizeof small, &length), PRINTER_E_INDEX);
}

TEST(Printers, TheCurrentPrinterTakesTheSettingsItCanAndRefusesTheOthers) {
    REQUIRE_PRINT_SERVICE();
    struct Row {
        PrinterSetting setting;
        SHORT value;
        int result;
    };
    // Rows come in pairs for one setting: a value that is taken, then one that is refused while
    // the first is in force.
    const Row rows[] = {
        {PRINTER_COPIES, 3, PRINTER_OK},          {PRINTER_COPIES, 0, PRINTER_E_REFUSED},
        {PRINTER_ORIENTATION, 2, PRINTER_OK},     {PRINTER_ORIENTATION, 5, PRINTER_E_REFUSED},
        {PRINTER_PAPER_SIZE, DMPAPER_LETTER, PRINTER_OK}, {PRINTER_PAPER_SIZE, -3, PRINTER_E_REFUSED},
        {PRINTER_COLOR_MODE, 1, PRINTER_OK},      {PRINTER_COLOR_MODE, 9, PRINTER_E_REFUSED},
        {PRINTER_PAPER_BIN, 4, PRINTER_OK},       {PRINTER_PAPER_BIN, 99, PRINTER_E_REFUSED},
        {PRINTER_PRINT_QUALITY, 300, PRINTER_OK}, {PRINTER_PRINT_QUALITY, 0, PRINTER_E_REFUSED},
        {PRINTER_DUPLEX, 1, PRINTER_OK},          {PRINTER_DUPLEX, 7, PRINTER_E_REFUSED},
    };
    for (const Row& row : rows) {
        // Read first, so that a refusal can be checked to change nothing: copies go to 3, then 0
        // is refused and 3 is still read back.
        const SHORT before = setting(row.setting);
        EXPECT_EQ(PrinterSetSetting(row.setting, row.value), row.result) << row.setting << "=" << row.value;
        EXPECT_EQ(setting(row.setting), row.result == PRINTER_OK ? row.value : before) << row.setting;
    }
    // Duplex printing only where the queue has a duplexer.
    ASSERT_EQ(text(PRINTER_DEVICE_NAME), defaultQueue);
    // The last rows left duplex at 1, which is DMDUP_SIMPLEX, so the refused value must leave
    // exactly that.
    EXPECT_EQ(PrinterSetSetting(PRINTER_DUPLEX, DMDUP_VERTICAL), PRINTER_E_REFUSED);
    EXPECT_EQ(setting(PRINTER_DUPLEX), DMDUP_SIMPLEX);
    // The rows set 3 copies on the default queue, so the 1 read after this selection shows that
    // the count did not carry over.
    ASSERT_EQ(PrinterSelect(indexOf(longQueue)), PRINTER_OK);
    EXPECT_EQ(text(PRINTER_DEVICE_NAME), longQueue);
    EXPECT_EQ(setting(PRINTER_COPIES), 1); // a newly selected printer has its own defaults
    EXPECT_EQ(PrinterSetSetting(PRINTER_DUPLEX, DMDUP_VERTICAL), PRINTER_OK);
    EXPECT_EQ(setting(PRINTER_DUPLEX), DMDUP_VERTICAL);
    EXPECT_EQ(PrinterSelect(99), PRINTER_E_INDEX);
    EXPECT_EQ(text(PRINTER_DEVICE_NAME), longQueue);
}

TEST(PrintDialog, StartsFromTheBlocksAndHandsBackNewOnesWithTheChoice) {
    REQUIRE_PRINT_SERVICE();
    testing_support::ScriptedResponder user;
    PrintSettings chosen;
    chosen.deviceName = longQueue;
    chosen.copies = 3;
    chosen.orientation = DMORIENT_LANDSCAPE;
    chosen.duplex = DMDUP_VERTICAL;
    chosen.paperSize = DMPAPER_LETTER;
    user.always<PrintDialogRequest>(chosen);

    // A caller's blocks naming the long queue: cut in the device mode, whole in the device names.
    PrintSettings start;
    start.deviceName = longQueue;
    start.copies = 2;
    PRINTDLGA r{};
    r.lStructSize = sizeof r;
    r.hDevMode = makeDevModeBlock(start);
    r.hDevNames = makeDevNamesBlock({"", longQueue, ""});
    // The handles are kept because the call replaces them in the record.
    const HGLOBAL passedMode = r.hDevMode, passedNames = r.hDevNames;
    // Counted with the two passed blocks alive: two freed and two made bring the number back to
    // the same value.
    const SIZE_T live = GlobalLiveBlocks();
    ASSERT_NE(PrintDlgA(&r), 0);

    const auto asked = user.asked<PrintDialogRequest>();
    ASSERT_EQ(asked.size(), 1u);
    // The whole name can only come from the names block, and the 2 copies only from the device
    // mode, so both blocks were read.
    EXPECT_EQ(asked[0].start.deviceName, longQueue);
    EXPECT_EQ(asked[0].start.copies, 2);
    EXPECT_EQ(asked[0].printers.size(), 2u);

    // New blocks in place of the caller's, which were freed.
    EXPECT_NE(r.hDevMode, passedMode);
    // GlobalSize gives 0 for a handle that is no longer valid, which is how the freeing is seen.
    EXPECT_EQ(GlobalSize(passedMode), 0u);
    EXPECT_EQ(GlobalSize(passedNames), 0u);
    EXPECT_EQ(GlobalLiveBlocks(), live);
    const auto mode = readDevMode(r.hDevMode);
    ASSERT_TRUE(mode);
    EXPECT_EQ(GlobalSize(r.hDevMode), sizeof(DEVMODEA));
    // dmDeviceName is 32 bytes with its NUL, so 31 characters of the name fit; the names block
    // below holds all of it.
    EXPECT_EQ(deviceNameOf(*mode), std::string(longQueue).substr(0, 31));
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(mode->dmDuplex, DMDUP_VERTICAL);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_LETTER);
    const auto names = readDevNames(r.hDevNames);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->device, longQueue);
    EXPECT_EQ(names->driver, "Generic PostScript Printer");
    EXPECT_EQ(names->port, "file:/dev/null");
    GlobalFree(r.hDevMode);
    GlobalFree(r.hDevNames);

    // A choice of a printer the service does not have, or a cancel, leaves the record as it was.
    for (std::optional<PrintSettings> answer : {std::optional<PrintSettings>(PrintSettings{"Gone"}),
                                                std::optional<PrintSettings>()}) {
        // Replaces the earlier answer, since the responder keeps one script for each kind of
        // request.
        user.always<PrintDialogRequest>(answer);
        // A fresh record with null handles, so a block handed out by the failed call would show.
        PRINTDLGA again{};
        again.lStructSize = sizeof again;
        EXPECT_EQ(PrintDlgA(&again), 0);
        EXPECT_EQ(again.hDevMode, nullptr);
        EXPECT_EQ(again.hDevNames, nullptr);
    }
}

TEST(PageSetupDialog, OpensOnTheDefaultPrinterAndReturnsPaperAndMargins) {
    REQUIRE_PRINT_SERVICE();
    testing_support::ScriptedResponder user;
    PageSetupChoice choice;
    choice.settings.deviceName = defaultQueue;
    choice.settings.paperSize = DMPAPER_A4;
    choice.settings.orientation = DMORIENT_LANDSCAPE;
    choice.margins = {500, 750, 500, 750};
    user.always<PageSetupRequest>(choice);
    PAGESETUPDLGA r{};
    r.lStructSize = sizeof r;
    ASSERT_NE(PageSetupDlgA(&r), 0);
    EXPECT_EQ(user.asked<PageSetupRequest>().at(0).start.deviceName, defaultQueue);
    // A4 is 210 by 297 mm, and landscape puts the long side across: 297 / 25.4 = 11.693 inches and
    // 210 / 25.4 = 8.268.
    EXPECT_EQ(r.ptPaperSize.x, 11693); // A4 across, in thousandths of an inch
    EXPECT_EQ(r.ptPaperSize.y, 8268);
    EXPECT_EQ(r.rtMargin.top, 750);
    ASSERT_TRUE(readDevMode(r.hDevMode));
    EXPECT_EQ(readDevMode(r.hDevMode)->dmOrientation, DMORIENT_LANDSCAPE);
    // GlobalFree returns null on success, so these lines free the caller's blocks and check that
    // the freeing worked.
    EXPECT_EQ(GlobalFree(r.hDevMode), nullptr);
    EXPECT_EQ(GlobalFree(r.hDevNames), nullptr);
}

TEST(ShowPrinter, MakesTheChosenPrinterCurrentSoThatAJobCarriesItsSettings) {
    REQUIRE_PRINT_SERVICE();
    // Selected explicitly, because the current printer outlives a test and an earlier one in the
    // same run may have left the long queue current.
    ASSERT_EQ(PrinterSelect(indexOf(defaultQueue)), PRINTER_OK);
    // Taken before the control shows anything; the same number afterwards means that the dialogs
    // left no global block behind.
    const SIZE_T live = GlobalLiveBlocks();
    testing_support::ScriptedResponder user;
    // The user picks the long-named queue, 3 copies, landscape, both sides.
    user.on<PrintDialogRequest>([](const PrintDialogRequest& request) {
        PrintSettings s = request.start;
        s.deviceName = longQueue;
        s.copies = 3;
        s.orientation = DMORIENT_LANDSCAPE;
        s.duplex = DMDUP_VERTICAL;
        return std::optional<PrintSettings>(s);
    });
    std::vector<std::string> fontsListed[2];
    HDC printerOfDialog[2] = {};
    int fontDialogs = 0;
    user.on<FontDialogRequest>([&](const FontDialogRequest& request) {
        // The remainder keeps the index inside the two-entry arrays even if more dialogs open than
        // expected; the count is checked separately. The counter moves on only in the second line,
        // so both arrays are filled at the same place.
        printerOfDialog[fontDialogs % 2] = request.record.hDC;
        fontsListed[fontDialogs++ % 2] = request.printerFonts;
        // No choice means a cancel, which ShowFont still reports as S_OK.
        return std::optional<FontChoice>();
    });

    auto control = placedControl();
    // One font dialog before the printer changes and one after, so that the two recorded device
    // contexts can be compared.
    EXPECT_EQ(show(control, DISPID_UserControl1_ShowFont), S_OK);
    ASSERT_EQ(show(control, DISPID_UserControl1_ShowPrinter), S_OK);
    EXPECT_EQ(show(control, DISPID_UserControl1_ShowFont), S_OK);
    EXPECT_EQ(GlobalLiveBlocks(), live);

    // The dialog started on the default queue, and the long one is current now with the choice.
    EXPECT_EQ(user.asked<PrintDialogRequest>().at(0).start.deviceName, defaultQueue);
    EXPECT_EQ(text(PRINTER_DEVICE_NAME), longQueue);
    EXPECT_EQ(setting(PRINTER_COPIES), 3);
    EXPECT_EQ(setting(PRINTER_ORIENTATION), DMORIENT_LANDSCAPE);
    EXPECT_EQ(setting(PRINTER_DUPLEX), DMDUP_VERTICAL);

    // The font dialog listed each printer's own fonts: the current one's each time.
    ASSERT_EQ(fontDialogs, 2);
    EXPECT_NE(printerOfDialog[0], printerOfDialog[1]);
    HDC now = nullptr;
    ASSERT_EQ(PrinterGetDC(&now), PRINTER_OK);
    EXPECT_EQ(printerOfDialog[1], now);
    for (const auto& fonts : fontsListed)
        EXPECT_NE(std::find(fonts.begin(), fonts.end(), "Courier"), fonts.end());

    // A job printed through the current printer carries the settings.
    const std::size_t before = jobs().size();
    QPrinter* printer = currentPrinter();
    ASSERT_NE(printer, nullptr);
    QPainter painter;
    ASSERT_TRUE(painter.begin(printer));
    painter.drawText(100, 100, QStringLiteral("Vostrel"));
    // Ending the painter closes the document and hands the job over, so the jobs are asked for
    // only after this.
    ASSERT_TRUE(painter.end());
    const std::vector<Job> after = jobs();
    ASSERT_EQ(after.size(), before + 1);
    const Job& job = after.back();
    EXPECT_NE(job.printer.find(longQueue), std::string::npos) << job.printer;
    EXPECT_EQ(job.copies, 3);
    EXPECT_EQ(job.orientation, 4); // landscape
    EXPECT_EQ(job.sides, "two-sided-long-edge");
}
