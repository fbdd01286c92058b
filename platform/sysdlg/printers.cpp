/*
 * Keeps one current printer for the process, with a copy of its settings, and answers the C calls
 * at the end about it and about the list of queues. Calls that read the current printer go through
 * currentKnown, which finds the starting one on first use: with a toolkit application it makes a
 * QPrinter, otherwise it takes the queue's defaults from the print service. Changes need the
 * QPrinter and run through applySetting and setOn, which update the printer and the copy together.
 * Device contexts sit in a list of their own, where printerFonts looks a handle up. The shared
 * state has no lock, so the calls belong on one thread.
 */
#include "platform/sysdlg/printers.h"

#include "platform/sysdlg/cups_client.h"
#include "platform/sysdlg/current_printer.h"
#include "platform/sysdlg/dialog_thread.h"
#include "platform/sysdlg/service_printers.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>


#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace platform::sysdlg {

namespace {

// A printer's device context: which queue it draws on, and the fonts of that queue, read once.
struct DeviceContext {
    std::string printer;
    std::vector<std::string> fonts;
    // Set after the first read even when no font was found, so that an empty list is not taken for
    // one still to be read.
    bool fontsRead = false;
};

// Without a toolkit application the current printer is known from the print service alone: its name and
// defaults, its context, and no toolkit printer until there is an application to make one with.
struct Current {
    // Null while the printer is known from the service alone; currentPrinter fills it once there
    // is an application.
    std::unique_ptr<QPrinter> printer;
    // What callers read back. setOn changes it only after the printer has been given the value.
    PrintSettings settings;
    DeviceContext* dc = nullptr; // null until a printer is current
};

// Contexts handed out stay valid for the process (a host may keep one), so they are never freed; there is
// one per selection of a printer.
std::vector<std::unique_ptr<DeviceContext>>& contexts() {
    // The list holds pointers, not the contexts themselves, so a handle keeps its address when the
    // vector grows.
    static auto* all = new std::vector<std::unique_ptr<DeviceContext>>;
    return *all;
}

Current& current() {
    static auto* state = new Current; // kept past the application's end: a printer outliving it may not go
    return *state;
}

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The bins of the device mode and the toolkit's paper sources, pair by pair.
struct BinCode {
    SHORT code;
    QPrinter::PaperSource source;
};
// Read both ways: binCode looks up the code of a source, setOn the source of a code. A code with
// no row, such as 12 or 13, is refused by setOn.
constexpr BinCode bins[] = {
    {1, QPrinter::Upper},         {2, QPrinter::Lower},        {3, QPrinter::Middle},
    {4, QPrinter::Manual},        {5, QPrinter::Envelope},     {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},          {8, QPrinter::Tractor},      {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat},  {11, QPrinter::LargeCapacity}, {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
};

// A source that has no row in the table reads as DMBIN_AUTO.
SHORT binCode(QPrinter::PaperSource source) {
    for (const BinCode& bin : bins) {
        if (bin.source == source)
            return bin.code;
    }
    return DMBIN_AUTO;
}

// DuplexAuto has no code of its own here and reads as DMDUP_SIMPLEX, like DuplexNone.
SHORT duplexCode(QPrinter::DuplexMode mode) {
    switch (mode) {
    case QPrinter::DuplexLongSide:
        return DMDUP_VERTICAL;
    case QPrinter::DuplexShortSide:
        return DMDUP_HORIZONTAL;
    default:
        return DMDUP_SIMPLEX;
    }
}

// The settings a freshly made printer has: its queue's defaults.
PrintSettings readSettings(const QPrinter& printer) {
    PrintSettings s;
    s.deviceName = printer.printerName().toStdString();
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                               : DMORIENT_PORTRAIT;
    // The toolkit's Windows id is the DMPAPER_ code, 9 for A4. A size without one becomes 0, which
    // setOn refuses, so handing it on through configure leaves the other printer's paper as it is.
    const int paper = printer.pageLayout().pageSize().windowsId();
    s.paperSize = SHORT(paper > 0 ? paper : 0);
    s.copies = SHORT(std::max(1, printer.copyCount()));
    s.defaultSource = binCode(printer.paperSource());
    // Dots per inch, a positive number, where the DMRES_ codes are negative; resolutionFor tells
    // the two apart by the sign.
    s.printQuality = SHORT(printer.resolution());
    s.color = printer.colorMode() == QPrinter::Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    s.duplex = duplexCode(printer.duplex());
    return s;
}

// The print engine's key for the options a job carries to the print service (the toolkit's own value,
// from its print support's cups header), as pairs of name and value.
constexpr auto jobOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The toolkit turns the page for a landscape job itself and tells the service nothing of it; the job
// says so, so that the service (and whoever reads its attributes) knows the orientation chosen.
void describeJob(QPrinter& printer, const PrintSettings& settings) {
    if (QPrintEngine* engine = printer.printEngine()) {
        // 3 is portrait and 4 landscape in the print service's terms; serviceSettings reads the
        // same 4 back as landscape.
        const QString orientation =
            settings.orientation == DMORIENT_LANDSCAPE ? QStringLiteral("4") : QStringLiteral("3");
        engine->setProperty(jobOptionsKey, QStringList{QStringLiteral("orientation-requested"), orientation});
    }
}

// Puts a new QPrinter for the queue in place of the current one and gives it a context of its own.
// A null info, as for an unknown name, returns false before anything is touched, so the earlier
// printer stays.
bool makeCurrent(const QPrinterInfo& info) {
    if (info.isNull())
        return false;
    Current& state = current();
    state.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Read from the new printer, so settings chosen for the one before are not carried over. The
    // job description and the context's name below are both taken from this result.
    state.settings = readSettings(*state.printer);
    describeJob(*state.printer, state.settings);
    contexts().push_back(std::make_unique<DeviceContext>(DeviceContext{state.settings.deviceName, {}, false}));
    state.dc = contexts().back().get();
    return true;
}

// The result is still null when no queue is installed, and makeCurrent then returns false.
QPrinterInfo startingPrinter() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty())
            info = QPrinterInfo::printerInfo(names.first());
    }
    return info;
}

// Turns a print quality into dots per inch, or 0 when there is none to give. A positive code is
// already a resolution and comes back as it is. With 300, 600 and 1200 supported, draft and low
// give 300, medium 600 and high 1200.
int resolutionFor(const QPrinterInfo& info, SHORT code) {
    if (code > 0)
        return code;
    QList<int> supported = info.supportedResolutions();
    // The picks below go by position, so the list has to ascend.
    std::sort(supported.begin(), supported.end());
    if (supported.isEmpty())
        return 0;
    switch (code) {
    case DMRES_DRAFT:
    case DMRES_LOW:
        return supported.front();
    case DMRES_MEDIUM:
        // With an even count this is the upper of the two middle values: for 300 and 600, index 2
        // / 2 = 1 gives 600.
        return supported[supported.size() / 2];
    case DMRES_HIGH:
        return supported.back();
    default:
        return 0;
    }
}

// The fonts the queue's driver description lists (a PostScript printer's resident fonts).
std::vector<std::string> residentFonts(const std::string& queue) {
    std::vector<std::string> fonts;
    const CupsClient* cups = cupsClient();
    if (!cups)
        return fonts;
    // This names a temporary copy of the description, which is the caller's to remove; the unlink
    // below therefore runs even when the file cannot be opened as a PPD.
    const char* file = cups->getPPD(queue.c_str());
    if (!file)
        return fonts;
    if (ppd_file_t* ppd = cups->openPPD(file)) {
        // The names belong to the PPD record, so they are copied before closePPD frees it.
        for (int i = 0; i < ppd->num_fonts; ++i)
            fonts.emplace_back(ppd->fonts[i]);
        cups->closePPD(ppd);
    }
    ::unlink(file);
    return fonts;
}

// A size of 0, with or without a buffer, asks for the length alone.
int copyText(const std::string& text, CHAR* buffer, SIZE_T size, SIZE_T* length) {
    if (!length || (size && !buffer))
        return PRINTER_E_ARGUMENT;
    if (size) {
        // One byte is kept for the NUL. A text of 7 bytes with size 4 gives 3 bytes and the NUL,
        // while *length still says 7, so a length not below size tells the caller of the cut.
        const SIZE_T n = std::min<SIZE_T>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    *length = text.size();
    return PRINTER_OK;
}

// A queue the service does not know gives an empty port and still PRINTER_OK; only an unknown
// `which` fails.
int textOf(const std::string& queue, PrinterText which, std::string& out) {
    switch (which) {
    case PRINTER_DEVICE_NAME:
        out = queue;
        return PRINTER_OK;
    case PRINTER_DRIVER_NAME:
        out = ensureApplication() ? QPrinterInfo::printerInfo(qt(queue)).makeAndModel().toStdString()
                                  : serviceMakeAndModel(queue);
        return PRINTER_OK;
    case PRINTER_PORT:
        // Asked of the service even when there is a toolkit application.
        out = serviceDeviceUri(queue);
        return PRINTER_OK;
    }
    return PRINTER_E_ARGUMENT;
}

// The counterpart of makeCurrent for a process without the toolkit. The settings are fetched
// first, so a queue that cannot be found leaves the current printer as it was.
bool makeCurrentFromService(const std::string& queue) {
    const std::optional<PrintSettings> settings = serviceSettings(queue);
    if (!settings)
        return false;
    Current& state = current();
    // A null printer beside a set context is what tells currentPrinter to make the QPrinter for
    // this same queue later.
    state.printer.reset();
    state.settings = *settings;
    contexts().push_back(std::make_unique<DeviceContext>(DeviceContext{queue, {}, false}));
    state.dc = contexts().back().get();
    return true;
}

// Whether there is a current printer, made with the toolkit when the process has it, else read from the
// print service.
bool currentKnown() {
    // When an application has appeared since the last call, this also turns a printer read from
    // the service into a toolkit one, with the settings the toolkit reports.
    if (ensureApplication())
        return currentPrinter() != nullptr;
    // Once there is a context the queue is not looked up again, so a change of the default queue
    // does not move the current printer.
    if (current().dc)
        return true;
    const std::optional<std::string> queue = serviceStartingQueue();
    return queue && makeCurrentFromService(*queue);
}

// Why there is no current printer: none installed, or nothing to learn it from.
int noCurrentPrinter() {
    // Either source is enough to say that no printer is there; PRINTER_E_TOOLKIT is left for a
    // process with neither.
    return ensureApplication() || cupsClient() ? PRINTER_E_NONE : PRINTER_E_TOOLKIT;
}

} // namespace

// Makes the QPrinter on the first call that finds an application. A failed attempt is not
// remembered, so the next call tries again. The shared state owns the printer and a later
// selection destroys it, so the pointer should not be kept.
QPrinter* currentPrinter() {
    if (!ensureApplication())
        return nullptr;
    Current& state = current();
    if (!state.printer) {
        // Taken before makeCurrent runs, because that points state.dc at a new context.
        DeviceContext* const known = state.dc;
        if (!known) {
            makeCurrent(startingPrinter());
        } else if (makeCurrent(QPrinterInfo::printerInfo(qt(known->printer))) && state.dc->printer == known->printer) {
            // The printer read from the service while there was no application stays the same printer,
            // with the context a host may already hold.
            contexts().pop_back();
            // The entry just dropped was the one makeCurrent had added last, not yet handed to
            // anyone.
            state.dc = known;
        }
    }
    return state.printer.get();
}

bool currentSettings(PrintSettings& out) {
    if (!currentKnown())
        return false;
    out = current().settings;
    return true;
}

// On false the current printer is unchanged. Selecting the printer that is already current still
// makes a new context and returns to the queue's defaults.
bool selectPrinter(const std::string& name) {
    if (!ensureApplication()) {
        const std::vector<std::string> queues = serviceQueues();
        return std::find(queues.begin(), queues.end(), name) != queues.end() && makeCurrentFromService(name);
    }
    return makeCurrent(QPrinterInfo::printerInfo(qt(name)));
}

// Asked for anew on each call, so an index holds only while the queues stay the same between
// calls.
std::vector<std::string> printerNames() {
    if (!ensureApplication())
        return serviceQueues();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

namespace {

// Gives the printer one value, then records it in `s`; a refused value leaves `s` alone.
// applySetting passes the shared settings here, configure a scratch copy.
int setOn(QPrinter* printer, PrintSettings& s, PrinterSetting which, SHORT value) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer->printerName());
    switch (which) {
    case PRINTER_COPIES:
        if (value < 1)
            return PRINTER_E_REFUSED;
        printer->setCopyCount(value);
        s.copies = value;
        return PRINTER_OK;
    case PRINTER_DUPLEX: {
        // DuplexAuto marks a value that is none of the three codes, and is refused just below.
        const QPrinter::DuplexMode mode = value == DMDUP_SIMPLEX      ? QPrinter::DuplexNone
                                          : value == DMDUP_VERTICAL   ? QPrinter::DuplexLongSide
                                          : value == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                                      : QPrinter::DuplexAuto;
        if (mode == QPrinter::DuplexAuto)
            return PRINTER_E_REFUSED;
        // One-sided printing needs no duplexer, so it skips this check.
        if (mode != QPrinter::DuplexNone && !info.supportedDuplexModes().contains(mode))
            return PRINTER_E_REFUSED; // a printer without a duplexer
        printer->setDuplex(mode);
        s.duplex = value;
        return PRINTER_OK;
    }
    case PRINTER_ORIENTATION:
        if (value != DMORIENT_PORTRAIT && value != DMORIENT_LANDSCAPE)
            return PRINTER_E_REFUSED;
        printer->setPageOrientation(value == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
        s.orientation = value;
        return PRINTER_OK;
    case PRINTER_PAPER_SIZE: {
        // A code the toolkit does not know comes back as Custom.
        const QPageSize::PageSizeId id = QPageSize::id(int(value));
        if (value <= 0 || id == QPageSize::Custom || !printer->setPageSize(QPageSize(id)))
            return PRINTER_E_REFUSED;
        s.paperSize = value;
        return PRINTER_OK;
    }
    case PRINTER_PRINT_QUALITY: {
        const int dpi = resolutionFor(info, value);
        if (dpi <= 0)
            return PRINTER_E_REFUSED;
        printer->setResolution(dpi);
        // The code is kept, not the resolution: after DMRES_HIGH on a printer whose best is 1200,
        // the setting reads -4 while the printer is set to 1200.
        s.printQuality = value;
        return PRINTER_OK;
    }
    case PRINTER_COLOR_MODE:
        if (value != DMCOLOR_MONOCHROME && value != DMCOLOR_COLOR)
            return PRINTER_E_REFUSED;
        printer->setColorMode(value == DMCOLOR_COLOR ? QPrinter::Color : QPrinter::GrayScale);
        s.color = value;
        return PRINTER_OK;
    case PRINTER_PAPER_BIN:
        for (const BinCode& bin : bins) {
            if (bin.code == value) {
                printer->setPaperSource(bin.source);
                s.defaultSource = value;
                return PRINTER_OK;
            }
        }
        return PRINTER_E_REFUSED;
    }
    return PRINTER_E_ARGUMENT;
}

} // namespace

int applySetting(PrinterSetting which, SHORT value) {
    QPrinter* printer = currentPrinter();
    if (!printer)
        return PRINTER_E_NONE;
    const int result = setOn(printer, current().settings, which, value);
    // Renewed after each attempt because the orientation may have changed; after a refusal it
    // writes the same value again.
    describeJob(*printer, current().settings);
    return result;
}

// Read off the printer itself, so the quality is in dots per inch even where a DMRES_ code chose
// it.
PrintSettings settingsOf(const QPrinter& printer) {
    return readSettings(printer);
}

// Carries settings over to a printer other than the current one, whose state is not touched.
// Results are ignored on purpose of the loop-free sequence: a value the printer refuses, such as
// duplex without a duplexer, is skipped and the rest still apply.
void configure(QPrinter& printer, const PrintSettings& settings) {
    PrintSettings held = readSettings(printer);
    setOn(&printer, held, PRINTER_COPIES, settings.copies);
    setOn(&printer, held, PRINTER_DUPLEX, settings.duplex);
    setOn(&printer, held, PRINTER_ORIENTATION, settings.orientation);
    setOn(&printer, held, PRINTER_PAPER_SIZE, settings.paperSize);
    setOn(&printer, held, PRINTER_PRINT_QUALITY, settings.printQuality);
    setOn(&printer, held, PRINTER_COLOR_MODE, settings.color);
    setOn(&printer, held, PRINTER_PAPER_BIN, settings.defaultSource);
}

std::optional<PrintSettings> defaultSettings(const std::string& name) {
    if (!ensureApplication())
        return std::nullopt;
    const QPrinterInfo info = QPrinterInfo::printerInfo(qt(name));
    if (info.isNull())
        return std::nullopt;
    // A temporary printer, so that asking for defaults changes neither the current printer nor the
    // contexts.
    QPrinter printer(info, QPrinter::HighResolution);
    return readSettings(printer);
}

DeviceNames deviceNamesOf(const std::string& name) {
    DeviceNames names;
    textOf(name, PRINTER_DRIVER_NAME, names.driver);
    names.device = name;
    textOf(name, PRINTER_PORT, names.port);
    return names;
}

// The handle is only compared, not followed, so null or a context from elsewhere gives an empty
// list.
std::vector<std::string> printerFonts(HDC dc) {
    for (const auto& context : contexts()) {
        if (context.get() != dc)
            continue;
        if (!context->fontsRead) {
            context->fonts = residentFonts(context->printer);
            context->fontsRead = true;
        }
        return context->fonts;
    }
    return {};
}

} // namespace platform::sysdlg

using namespace platform::sysdlg;

extern "C" {

int PrintersCount(INT* count) {
    if (!count)
        return PRINTER_E_ARGUMENT;
    // Tells a list that is empty, which is PRINTER_OK with a count of 0, from having nothing to
    // read it from.
    if (!ensureApplication() && !cupsClient())
        return PRINTER_E_TOOLKIT;
    *count = INT(printerNames().size());
    return PRINTER_OK;
}

int PrintersGetText(INT index, PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length) {
    const std::vector<std::string> names = printerNames();
    // With 3 queues the valid places are 0 to 2.
    if (index < 0 || std::size_t(index) >= names.size())
        return PRINTER_E_INDEX;
    std::string text;
    // PRINTER_OK is 0, so only a failure code enters the branch.
    if (int failed = textOf(names[std::size_t(index)], which, text))
        return failed;
    return copyText(text, buffer, size, length);
}

int PrinterGetText(PrinterText which, CHAR* buffer, SIZE_T size, SIZE_T* length) {
    if (!currentKnown())
        return noCurrentPrinter();
    std::string text;
    if (int failed = textOf(current().settings.deviceName, which, text))
        return failed;
    return copyText(text, buffer, size, length);
}

// Gives the value as it was recorded, so a quality set by a DMRES_ code reads back as that code.
int PrinterGetSetting(PrinterSetting which, SHORT* value) {
    if (!value)
        return PRINTER_E_ARGUMENT;
    if (!currentKnown())
        return noCurrentPrinter();
    const PrintSettings& s = current().settings;
    switch (which) {
    case PRINTER_COPIES: *value = s.copies; return PRINTER_OK;
    case PRINTER_DUPLEX: *value = s.duplex; return PRINTER_OK;
    case PRINTER_ORIENTATION: *value = s.orientation; return PRINTER_OK;
    case PRINTER_PAPER_SIZE: *value = s.paperSize; return PRINTER_OK;
    case PRINTER_PRINT_QUALITY: *value = s.printQuality; return PRINTER_OK;
    case PRINTER_COLOR_MODE: *value = s.color; return PRINTER_OK;
    case PRINTER_PAPER_BIN: *value = s.defaultSource; return PRINTER_OK;
    }
    return PRINTER_E_ARGUMENT;
}

int PrinterSetSetting(PrinterSetting which, SHORT value) {
    // Checked here because applySetting answers PRINTER_E_NONE for either cause.
    if (!currentPrinter())
        return ensureApplication() ? PRINTER_E_NONE : PRINTER_E_TOOLKIT;
    return applySetting(which, value);
}

int PrinterSelect(INT index) {
    const std::vector<std::string> names = printerNames();
    if (index < 0 || std::size_t(index) >= names.size())
        return PRINTER_E_INDEX;
    // The queue can go away between the listing and the selection, which is then reported as a bad
    // index.
    return selectPrinter(names[std::size_t(index)]) ? PRINTER_OK : PRINTER_E_INDEX;
}

int PrinterGetDC(HDC* dc) {
    if (!dc)
        return PRINTER_E_ARGUMENT;
    if (!currentKnown())
        return noCurrentPrinter();
    *dc = current().dc;
    return PRINTER_OK;
}

} // extern "C"
