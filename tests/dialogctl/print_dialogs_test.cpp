// ShowPageSetup and ShowPrinter through the dispatch interface, with dialog functions that record the
// record and the blocks exactly as the control passed them and answer as the platform does, and a print
// service of the test's own.

#include "control_fixture.h"

#include <cstring>
#include <functional>
#include <optional>

using namespace pendlow;
using namespace testing_support;

namespace {

// The bytes are copied because the handles in the record may be dead once the dialog returns:
// printDlg frees both blocks when the user confirms.
struct PrintSeen {
    PRINTDLGA record{};
    std::string devMode;  // the blocks' bytes at the call
    std::string devNames;
};
std::vector<PrintSeen> printSeen;

// The user's choice: the device mode the dialog hands back (with its name) and the device names' full
// name; none cancels.
struct PrintAnswer {
    std::string deviceName; // as dmDeviceName holds it: the caller cuts it
    SHORT copies = 3, duplex = 2, orientation = 2, paper = 8, quality = -4, color = 1, bin = 4;
    std::optional<std::string> fullName; // the device-names block's device; none: no block
    bool noDevMode = false;
    // Fills the whole name field with 'X', whatever deviceName holds, so no NUL ends it.
    bool unterminatedName = false;
};
// While this is empty, printDlg returns 0 and leaves the record and its blocks as they were
// passed.
std::optional<PrintAnswer> printAnswer;

// The standard choice for `name`: 3 copies, long-edge duplex, landscape, A3, high quality, monochrome,
// the manual bin; `fullName` for the device-names block.
PrintAnswer choice(std::string name, std::optional<std::string> fullName = std::nullopt) {
    PrintAnswer a;
    a.deviceName = std::move(name);
    a.fullName = std::move(fullName);
    return a;
}

// GHND gives a movable, zeroed block, so it has to be locked to get a pointer and is unlocked
// again before it is handed on. Whoever receives the handle must free it.
HGLOBAL blockOf(const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

// As the platform does: the blocks passed are freed and new ones take their place.
BOOL printDlg(LPPRINTDLGA r) {
    // Recorded first, before the blocks are freed and the handles replaced below.
    printSeen.push_back({*r, blockBytes(r->hDevMode), blockBytes(r->hDevNames)});
    if (!printAnswer)
        return 0;
    const PrintAnswer& a = *printAnswer;
    // From here the handles the control passed in are dead. After a confirmed dialog it must use
    // and free the ones it finds in the record.
    GlobalFree(r->hDevMode);
    GlobalFree(r->hDevNames);
    // Starts zeroed, and at most 31 name bytes are copied, so the name ends in a NUL unless
    // unterminatedName overwrites it. dmFields stays 0, yet the tests expect all seven settings to
    // be taken from this mode.
    DEVMODEA mode{};
    std::memcpy(mode.dmDeviceName, a.deviceName.data(), std::min<std::size_t>(a.deviceName.size(), 31));
    if (a.unterminatedName)
        std::memset(mode.dmDeviceName, 'X', CCHDEVICENAME);
    mode.dmSize = sizeof mode;
    mode.dmCopies = a.copies;
    mode.dmDuplex = a.duplex;
    mode.dmOrientation = a.orientation;
    mode.dmPaperSize = a.paper;
    mode.dmPrintQuality = a.quality;
    mode.dmColor = a.color;
    mode.dmDefaultSource = a.bin;
    r->hDevMode = a.noDevMode ? nullptr : blockOf(&mode, sizeof mode);
    r->hDevNames = nullptr;
    if (a.fullName) {
        // Eight bytes are held back for the header, and offsets count from the start of the block.
        // "Driver" and its NUL fill 8 to 14, so the device starts at 15; with the full name "Lab"
        // the port starts at 19.
        std::string names(8, '\0');
        names += "Driver";
        names += '\0';
        const std::size_t device = names.size();
        names += *a.fullName;
        names += '\0';
        const std::size_t port = names.size();
        names += "file:///dev/null";
        names += '\0';
        // Written last, over the reserved bytes, because the offsets are known only once the
        // strings are in place.
        const DEVNAMES header{8, WORD(device), WORD(port), 0};
        std::memcpy(names.data(), &header, sizeof header);
        r->hDevNames = blockOf(names.data(), names.size());
    }
    return 1;
}

// The record alone is enough, as the control is expected to pass no blocks whose bytes would need
// keeping.
struct PageSeen {
    PAGESETUPDLGA record{};
};
std::vector<PageSeen> pageSeen;
bool pageConfirms = false;

BOOL pageSetupDlg(LPPAGESETUPDLGA r) {
    pageSeen.push_back({*r});
    // The dialog makes both blocks because the record passed none, on either outcome.
    const char bytes[8] = {};
    // Both blocks are handed over even when the dialog then returns 0, so the control has to free
    // them after a cancel too.
    r->hDevMode = blockOf(bytes, sizeof bytes);
    r->hDevNames = blockOf(bytes, sizeof bytes);
    r->rtMargin = {1000, 1000, 1000, 1000};
    return pageConfirms ? 1 : 0;
}

// The seven assignments in the order the control makes them, for a device mode of `a`.
std::vector<std::string> assignments(const PrintAnswer& a) {
    // The text must match what the fake print service logs, as the two lists are compared as
    // strings: three copies become "set ", the number of PRINTER_COPIES, then "=3".
    auto set = [](PrinterSetting s, SHORT v) { return "set " + std::to_string(int(s)) + "=" + std::to_string(v); };
    return {set(PRINTER_COPIES, a.copies),        set(PRINTER_DUPLEX, a.duplex),
            set(PRINTER_ORIENTATION, a.orientation), set(PRINTER_PAPER_SIZE, a.paper),
            set(PRINTER_PRINT_QUALITY, a.quality), set(PRINTER_COLOR_MODE, a.color),
            set(PRINTER_PAPER_BIN, a.bin)};
}

class PrintDialogs : public ControlFixture {
protected:
    // The answers and records are globals that outlive a test, so they are reset here. The dialog
    // functions go into the table before the base SetUp runs; keep that order.
    void SetUp() override {
        printSeen.clear();
        pageSeen.clear();
        printAnswer.reset();
        pageConfirms = false;
        table.printDlg = printDlg;
        table.pageSetupDlg = pageSetupDlg;
        ControlFixture::SetUp();
    }
};

// Two bytes, low one first, as the blocks hold their 16-bit fields: 0x1001 becomes 01 10.
std::string le16(unsigned v) {
    return {char(v & 0xFF), char(v >> 8)};
}

} // namespace

// No answer is set, so the dialog is cancelled. The call still returns S_OK, and the blocks were
// recorded before that.
TEST_F(PrintDialogs, TheRecordAndBothBlocksAreThoseOfTheCurrentPrinterToTheByte) {
    printers.printers = {{"HP-LaserJet", "PS Drive", "lpt:1"}};
    printers.settings[PRINTER_ORIENTATION] = 2;
    printers.settings[PRINTER_DUPLEX] = 3;
    ASSERT_EQ(show(DISPID_UserControl1_ShowPrinter).hr, S_OK);
    ASSERT_EQ(printSeen.size(), 1u);
    const PRINTDLGA& r = printSeen[0].record;
    EXPECT_EQ(r.lStructSize, sizeof(PRINTDLGA));
    EXPECT_EQ(r.hwndOwner, siteWindow);
    EXPECT_EQ(r.hDC, nullptr);
    EXPECT_EQ(r.Flags, 0u);
    // The OR is zero only if each of the five fields is zero.
    EXPECT_EQ(r.nFromPage | r.nToPage | r.nMinPage | r.nMaxPage | r.nCopies, 0);
    EXPECT_EQ(r.hInstance, nullptr);
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnPrintHook, nullptr);
    EXPECT_EQ(r.lpfnSetupHook, nullptr);
    EXPECT_EQ(r.lpPrintTemplateName, nullptr);
    EXPECT_EQ(r.lpSetupTemplateName, nullptr);
    EXPECT_EQ(r.hPrintTemplate, nullptr);
    EXPECT_EQ(r.hSetupTemplate, nullptr);

    // Everything not replaced below must be zero, including settings such as copies and paper size
    // that dmFields does not announce.
    std::string mode(122, '\0');
    std::memcpy(mode.data(), "HP-LaserJet", 11);
    mode.replace(36, 2, le16(122));    // dmSize
    mode.replace(40, 2, le16(0x1001)); // dmFields: orientation and duplex
    mode.replace(44, 2, le16(2));      // dmOrientation
    mode.replace(62, 2, le16(3));      // dmDuplex
    EXPECT_EQ(printSeen[0].devMode, mode);

    // A driver of 8 characters, a device of 11 and a port of 5: offsets 8, 17, 29.
    std::string names(108, '\0');
    // Each offset is the one before plus the name and its NUL: 8 + 8 + 1 = 17, then 17 + 11 + 1 =
    // 29. The port ends at 35 and the rest of the 108 bytes stays zero.
    names.replace(0, 8, le16(8) + le16(17) + le16(29) + le16(0));
    names.replace(8, 8, "PS Drive");
    names.replace(17, 11, "HP-LaserJet");
    names.replace(29, 5, "lpt:1");
    EXPECT_EQ(printSeen[0].devNames, names);
}

TEST_F(PrintDialogs, NamesThatNeedMoreRoomKeepTheirNulsAndUnreadableSettingsGoAsZero) {
    const std::string longName = "Office-Colour-Laser-Second-Floor-East-Wing"; // 42 bytes
    const std::string driver(60, 'D');
    printers.printers = {{longName, driver, "ipp://printers.example.org:631/printers/" + longName}};
    // Neither setting can be read, and the dialog must open all the same.
    printers.failingReads = {PRINTER_ORIENTATION, PRINTER_DUPLEX};
    ASSERT_EQ(show(DISPID_UserControl1_ShowPrinter).hr, S_OK);
    ASSERT_EQ(printSeen.size(), 1u);
    const std::string& mode = printSeen[0].devMode;
    ASSERT_EQ(mode.size(), 122u);
    // The name field is 32 bytes, so the 42-byte name is cut to 31 and keeps its NUL.
    EXPECT_EQ(mode.substr(0, 32), longName.substr(0, 31) + '\0');
    EXPECT_EQ(mode.substr(44, 2), le16(0));
    EXPECT_EQ(mode.substr(62, 2), le16(0));

    const std::string& names = printSeen[0].devNames;
    const std::string port = printers.printers[0].port;
    const std::string area = driver + '\0' + longName + '\0' + port + '\0';
    // Here the strings take 61, 43 and 83 bytes with their NULs, so the block is 195 bytes.
    ASSERT_EQ(names.size(), 8 + area.size()); // past 108: the block is sized to the names
    // 61 is the 60-byte driver and its NUL, 43 the 42-byte device and its NUL, which puts the
    // three names at 8, 69 and 112.
    EXPECT_EQ(names.substr(0, 6), le16(8) + le16(8 + 61) + le16(8 + 61 + 43));
    EXPECT_EQ(names.substr(8), area);
}

TEST_F(PrintDialogs, AConfirmedChoiceMakesThePrinterCurrentAndSetsItsSevenSettings) {
    struct Row {
        const char* what;
        std::vector<FakePrinter> list;
        std::size_t current;
        PrintAnswer answer;
        std::vector<std::string> selects; // then the seven assignments
        std::size_t currentAfter;
    };
    const std::string longA = "Office-Colour-Laser-Second-Floor-East-Wing";
    // The names first differ at byte 34, so a device mode cut to 31 bytes cannot tell them apart.
    // Only the full name in the device-names block can.
    const std::string longB = "Office-Colour-Laser-Second-Floor-West-Wing"; // the same 31 first bytes
    // Matching ignores case. Choosing the printer that is already current selects nothing, and the
    // search goes on past a match, which is why {"lab", "Office", "LAB"} gives "select 0" and then
    // "select 2". When no printer matches, the current one stays and still receives the seven
    // settings.
    const Row rows[] = {
        {"the current printer, in other letters", {{"Office"}, {"Lab"}}, 0, choice("OFFICE"), {}, 0},
        {"another printer, whatever its case", {{"Office"}, {"Lab"}}, 0, choice("lAB"), {"select 1"}, 1},
        {"several matches: the last stays", {{"lab"}, {"Office"}, {"LAB"}}, 1, choice("Lab"), {"select 0", "select 2"}, 2},
        {"a name that matches none", {{"Office"}, {"Lab"}}, 1, choice("Gone"), {}, 1},
        {"a long name, cut, found by its full name", {{"Office"}, {longA}, {longB}}, 0, choice(longB, longB),
         {"select 2"}, 2},
        {"a long name without its full name stays unmatched", {{"Office"}, {longA}}, 0, choice(longA), {}, 0},
        {"a long current printer chosen again", {{"Office"}, {longA}}, 1, choice(longA, longA), {}, 1},
    };
    for (const Row& row : rows) {
        // List, current printer and log are set anew for each row, because the row before may have
        // moved the current printer.
        printers.printers = row.list;
        printers.current = row.current;
        printers.log.clear();
        printAnswer = row.answer;
        const Outcome out = show(DISPID_UserControl1_ShowPrinter);
        ASSERT_EQ(out.hr, S_OK) << row.what;
        EXPECT_EQ(out.result.type(), VT_EMPTY);
        std::vector<std::string> expected = row.selects;
        for (std::string& set : assignments(row.answer))
            expected.push_back(set);
        // One log holds selections and settings, so this also proves the order: the printer is
        // selected first, and the settings then go to the new one.
        EXPECT_EQ(printers.log, expected) << row.what;
        EXPECT_EQ(printers.current, row.currentAfter) << row.what;
    }
}

TEST_F(PrintDialogs, ARefusedSettingIsSkippedAndTheNextOneIsSet) {
    printers.refused = {PRINTER_DUPLEX, PRINTER_PAPER_SIZE};
    printAnswer = choice("Office");
    ASSERT_EQ(show(DISPID_UserControl1_ShowPrinter).hr, S_OK);
    // The log includes the refused attempts, so it matches the full list even though two settings
    // did not take effect.
    EXPECT_EQ(printers.log, assignments(*printAnswer)); // all seven were tried
    EXPECT_EQ(printers.settings[PRINTER_COPIES], 3);
    EXPECT_EQ(printers.settings[PRINTER_ORIENTATION], 2);
    // The answer asked for 2; the refused setting keeps the value it had.
    EXPECT_EQ(printers.settings[PRINTER_DUPLEX], 1);
    EXPECT_EQ(printers.settings[PRINTER_PAPER_BIN], 4);
}

// In the last two rows the dialog returns 1, but without a usable device mode the control treats
// the result as a cancel: silent normally, error 32755 when CancelError is on.
TEST_F(PrintDialogs, ACancelledOrFailedPrintDialogChangesNothing) {
    struct Row {
        const char* what;
        std::optional<PrintAnswer> answer;
    };
    PrintAnswer noMode = choice("Lab");
    noMode.noDevMode = true;
    PrintAnswer unterminated = choice("Lab");
    unterminated.unterminatedName = true;
    const Row rows[] = {{"cancelled", std::nullopt},
                        {"confirmed without a device mode", noMode},
                        {"confirmed with a name without its NUL", unterminated}};
    for (const Row& row : rows) {
        for (bool cancelError : {false, true}) {
            setCancelError(cancelError);
            printAnswer = row.answer;
            printers.log.clear();
            const Outcome out = show(DISPID_UserControl1_ShowPrinter);
            EXPECT_EQ(out.hr, cancelError ? DISP_E_EXCEPTION : S_OK) << row.what;
            EXPECT_EQ(out.number, cancelError ? 32755 : 0) << row.what;
            EXPECT_EQ(out.result.type(), VT_EMPTY);
            // An empty log means that no printer was selected and no setting was tried, so the
            // answer is checked before the first change.
            EXPECT_TRUE(printers.log.empty()) << row.what;
            EXPECT_EQ(printers.current, 0u);
        }
    }
}

// Error 484 is raised whether CancelError is on or off, since this is not a cancel. It comes
// before the dialog function is called.
TEST_F(PrintDialogs, WithNoPrinterShowPrinterSaysSoAndShowsNothing) {
    printers.current.reset();
    printers.printers.clear();
    for (bool cancelError : {false, true}) {
        setCancelError(cancelError);
        const Outcome out = show(DISPID_UserControl1_ShowPrinter);
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.number, 484);
        EXPECT_EQ(out.description, u"There is no printer installed.");
    }
    EXPECT_TRUE(printSeen.empty());
}

TEST_F(PrintDialogs, PageSetupPassesNothingReadsNothingAndReleasesTheBlocks) {
    printers.log.clear();
    // With CancelError off, confirming and cancelling look the same to the caller.
    for (bool confirms : {true, false}) {
        pageConfirms = confirms;
        const Outcome out = show(DISPID_UserControl1_ShowPageSetup);
        EXPECT_EQ(out.hr, S_OK);
        EXPECT_EQ(out.result.type(), VT_EMPTY);
    }
    // pageConfirms is still false from the last pass of the loop, so this third call is a cancel
    // and now raises the error.
    setCancelError(true);
    EXPECT_EQ(show(DISPID_UserControl1_ShowPageSetup).number, 32755);
    ASSERT_EQ(pageSeen.size(), 3u);
    // The dialog wrote handles and margins into its record on each call, so finding them empty in
    // all three shows that nothing is carried over to the next call.
    for (const PageSeen& s : pageSeen) {
        const PAGESETUPDLGA& r = s.record;
        EXPECT_EQ(r.lStructSize, sizeof(PAGESETUPDLGA));
        EXPECT_EQ(r.hwndOwner, siteWindow);
        EXPECT_EQ(r.hDevMode, nullptr);
        EXPECT_EQ(r.hDevNames, nullptr);
        EXPECT_EQ(r.Flags, 0u);
        EXPECT_EQ(r.ptPaperSize.x | r.ptPaperSize.y, 0);
        for (const RECT& rect : {r.rtMinMargin, r.rtMargin})
            EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
        EXPECT_EQ(r.hInstance, nullptr);
        EXPECT_EQ(r.lCustData, 0);
        EXPECT_EQ(r.lpfnPageSetupHook, nullptr);
        EXPECT_EQ(r.lpfnPagePaintHook, nullptr);
        EXPECT_EQ(r.lpPageSetupTemplateName, nullptr);
        EXPECT_EQ(r.hPageSetupTemplate, nullptr);
    }
    EXPECT_TRUE(printers.log.empty()); // the printer is not touched
}
