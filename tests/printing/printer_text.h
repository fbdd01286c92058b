// A text of the current printer, read as a host reads it, for the printing tests.

#pragma once

#include "platform/sysdlg/printers.h"

#include <gtest/gtest.h>

#include <string>

namespace printing_tests {

inline std::string currentPrinterText(PrinterText which) {
    char buffer[256] = {};
    SIZE_T length = 0;
    EXPECT_EQ(PrinterGetText(which, buffer, sizeof buffer, &length), PRINTER_OK);
    return std::string(buffer, length);
}

} // namespace printing_tests
