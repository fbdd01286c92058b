// A host with no display, on a machine with printers: ShowPrinter reads the current printer from the
// print service, reaches its dialog, which cannot be shown, and takes the cancel path; it does not
// report that there is no printer. The process has no toolkit application and gets none.

#include "print_service.h"
#include "printer_text.h"

#include "dialogctl/printer_dialog.h"

#include "platform/sysdlg/printers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NoDisplayPrinter, ShowPrinterTakesTheCancelPath) {
    REQUIRE_PRINT_SERVICE();
    pendlow::UserControlFields fields;
    fields.CancelError = pendlow::True;
    const auto raised = pendlow::showPrinterDialog(fields, nullptr);
    ASSERT_FALSE(raised.ok());
    EXPECT_EQ(raised.error().number(), pendlow::cancelErrorNumber);

    fields.CancelError = pendlow::False;
    const auto quiet = pendlow::showPrinterDialog(fields, nullptr);
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(quiet.value(), pendlow::ShowResult{});
}

TEST(NoDisplayPrinter, TheCurrentPrinterIsTheServicesDefault) {
    REQUIRE_PRINT_SERVICE();
    INT count = 0;
    ASSERT_EQ(PrintersCount(&count), PRINTER_OK);
    EXPECT_GE(count, 2);
    EXPECT_EQ(printing_tests::currentPrinterText(PRINTER_DEVICE_NAME), printing_tests::defaultQueue);
    EXPECT_EQ(printing_tests::currentPrinterText(PRINTER_PORT), "file:/dev/null");
    EXPECT_FALSE(printing_tests::currentPrinterText(PRINTER_DRIVER_NAME).empty());
    SHORT orientation = 0;
    EXPECT_EQ(PrinterGetSetting(PRINTER_ORIENTATION, &orientation), PRINTER_OK);
    EXPECT_EQ(orientation, DMORIENT_PORTRAIT);
    // Changing a setting is the toolkit printer's; without one it is refused, not faked.
    EXPECT_EQ(PrinterSetSetting(PRINTER_COPIES, 2), PRINTER_E_TOOLKIT);

    ASSERT_EQ(PrinterSelect(1), PRINTER_OK);
    char name[256] = {};
    SIZE_T length = 0;
    ASSERT_EQ(PrintersGetText(1, PRINTER_DEVICE_NAME, name, sizeof name, &length), PRINTER_OK);
    EXPECT_EQ(printing_tests::currentPrinterText(PRINTER_DEVICE_NAME), name);
    EXPECT_EQ(PrinterSelect(count), PRINTER_E_INDEX);
}

} // namespace
