// A print service for the control's tests, installed as the control's printer table for the fixture's
// lifetime: named printers, a current one (or none), its seven settings, reads and assignments that
// fail on request, and a log of the changes the control made.

#pragma once

#include "dialogctl/printer_objects.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct FakePrinter {
    std::string device;
    std::string driver = "Generic PS";
    std::string port = "file:///dev/null";
};

class FakePrinters {
public:
    explicit FakePrinters(std::vector<FakePrinter> printers, std::optional<std::size_t> current = 0);
    ~FakePrinters();
    FakePrinters(const FakePrinters&) = delete;
    FakePrinters& operator=(const FakePrinters&) = delete;

    std::vector<FakePrinter> printers;
    std::optional<std::size_t> current; // none: no printer installed
    std::map<PrinterSetting, SHORT> settings;
    std::set<PrinterSetting> failingReads;
    std::set<PrinterSetting> refused; // assignments the printer refuses
    std::vector<std::string> log;     // "select 1", "set 0=3" (setting=value), in order

    static FakePrinters* active;

private:
    const pendlow::PrinterFunctions* m_previous;
};

} // namespace testing_support
