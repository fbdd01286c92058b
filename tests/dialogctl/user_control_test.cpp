// The control's lifecycle, its Lets and the cancel contract, as plain C++.

#include "cancelling_dialogs.h"
#include "dialogctl/cancel_contract.h"
#include "dialogctl/module_identity.h"
#include "dialogctl/pictures.h"
#include "dialogctl/user_control.h"
#include "fake_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pendlow;

namespace {

// Drives UserControl1 directly, with a host that records each notification and size request and
// adopts the requested size. The control tests cover its starting fields, its defaults, the size
// it forces and which assignments notify the host. The cancel contract is checked twice: on
// runShowMethod alone, with lambdas for the dialog and its effect, and then through the six Show
// methods with dialogs that cancel. The last tests check how the application name is cut from a
// path and the headers of the embedded bitmaps.
class FakeHost final : public ControlHost {
public:
    std::vector<std::u16string> notified;
    std::vector<Extent> requests;
    Extent current{4000, 100};

    void propertyChanged(std::u16string_view name) override { notified.emplace_back(name); }
    Extent extent() override { return current; }
    // Takes effect at once, so a control that reads extent() between two requests sees the result
    // of the first.
    void requestExtent(Extent extent) override {
        requests.push_back(extent);
        current = extent;
    }
};

} // namespace

// No InitProperties call here: FilterIndex is still 0 and FontName empty, where the defaults give
// 1 and Arial.
TEST(UserControl, IsBornWithTheFieldsOfItsDataModel) {
    UserControl1 control;
    const UserControlFields& f = control.fields();
    EXPECT_FALSE(f.cFileName);
    EXPECT_FALSE(f.cFileTitle);
    EXPECT_EQ(f.FilterIndex, 0);
    EXPECT_EQ(f.FontName, u"");
    EXPECT_EQ(f.FontSize, 0);
}

TEST(UserControl, InitPropertiesGivesFirstTimeDefaults) {
    UserControl1 control;
    control.InitProperties();
    const UserControlFields& f = control.fields();
    EXPECT_EQ(f.CancelError, False);
    EXPECT_EQ(f.MultiSelect, False);
    EXPECT_EQ(f.FilterIndex, 1);
    EXPECT_EQ(f.DefaultFilename, u"");
    EXPECT_EQ(f.DialogTitle, u"");
    EXPECT_EQ(f.InitialDir, u"");
    EXPECT_EQ(f.Filter, u"");
    EXPECT_EQ(f.FontName, u"Arial");
    EXPECT_EQ(f.FontSize, 10);
    EXPECT_EQ(f.FontColor, 0);
    // The OR of the four is False only when each of them is.
    EXPECT_EQ(f.FontBold | f.FontItalic | f.FontUnderline | f.FontStrikeThru, False);
    EXPECT_FALSE(f.cFileName); // no collection is created
}

TEST(UserControl, InitializeAndResizeForceTheSizeHeightFirst) {
    FakeHost host;
    UserControl1 control;
    control.setHost(&host);
    control.Initialize();
    ASSERT_EQ(host.requests.size(), 2u);
    // The host starts at 4000 by 100. The first request changes the height alone and keeps the
    // width of 4000; the second brings the width to 375.
    EXPECT_EQ(host.requests[0], (Extent{4000, 360}));
    EXPECT_EQ(host.requests[1], (Extent{375, 360}));

    // Too small, already right, and too wide with a negative height: all end at the same fixed
    // size.
    for (Extent given : {Extent{1, 1}, Extent{375, 360}, Extent{100000, -20}}) {
        host.current = given;
        control.Resize();
        EXPECT_EQ(host.current, (Extent{375, 360}));
    }
    // Unplaced, there is nothing to resize and nothing breaks.
    UserControl1 unplaced;
    unplaced.Initialize();
}

TEST(UserControl, LetsStoreUnchangedAndNotifyOnlyWhenNamed) {
    FakeHost host;
    UserControl1 control;
    control.setHost(&host);
    control.let(&UserControlFields::FilterIndex, Integer(-5), u"FilterIndex");
    control.let(&UserControlFields::Filter, String(u" a |b| "), u"Filter");
    // An empty name stores the value without telling the host, so FontName is missing from the
    // notified list below.
    control.let(&UserControlFields::FontName, String(u"Serif"), u"");
    EXPECT_EQ(control.fields().FilterIndex, -5);
    EXPECT_EQ(control.fields().Filter, u" a |b| ");
    EXPECT_EQ(control.fields().FontName, u"Serif");
    EXPECT_EQ(host.notified, (std::vector<std::u16string>{u"FilterIndex", u"Filter"}));
}

TEST(CancelContract, ConfirmedCancelledAndCancelError) {
    // Counts the runs of apply. It must reach 1 with the confirmed dialog and stay there through
    // every cancelled one.
    int effects = 0;
    auto confirmed = [] { return 1; };
    auto cancelled = [] { return 0; };
    auto apply = [&] {
        ++effects;
        return ShowResult{Long(0x00123456)};
    };

    auto ok = runShowMethod(False, confirmed, apply);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value().value, 0x00123456);
    EXPECT_EQ(effects, 1);

    auto quiet = runShowMethod(False, cancelled, apply);
    ASSERT_TRUE(quiet.ok());
    // A quiet cancel is a success without a value, which callers can tell from a confirmed result
    // such as 0x00123456.
    EXPECT_FALSE(quiet.value().value.has_value()); // Empty
    EXPECT_EQ(effects, 1);

    // Any non-zero CancelError counts as True, as the Boolean test does.
    for (Boolean setting : {True, Boolean(1)}) {
        auto raised = runShowMethod(setting, cancelled, apply);
        ASSERT_FALSE(raised.ok());
        const RuntimeError& e = raised.error();
        EXPECT_EQ(e.number(), 32755);
        // The low 16 bits carry the error number: 0x7FF3 is 32755.
        EXPECT_EQ(e.scode, static_cast<std::int32_t>(0x800A7FF3));
        EXPECT_EQ(e.source, u"pendlow_control_test"); // this test program stands as the library
        EXPECT_EQ(e.description, u"Cancel was selected.");
        EXPECT_EQ(e.helpFile, u"cmdlg98.chm");
        EXPECT_EQ(e.helpContext, 32755u);
    }
    EXPECT_EQ(effects, 1);
}

TEST(CancelContract, EveryShowMethodFollowsIt) {
    testing_support::CancellingDialogs cancelling;
    testing_support::FakePrinters printers({{"Office"}}); // a printer to show the print dialog for
    using Show = Fallible<ShowResult> (UserControl1::*)();
    for (Show show : {&UserControl1::ShowOpen, &UserControl1::ShowSave, &UserControl1::ShowFont,
                      &UserControl1::ShowColor, &UserControl1::ShowPageSetup, &UserControl1::ShowPrinter}) {
        // Each method gets a fresh control. InitProperties leaves CancelError False, so the first
        // cancelled call succeeds; after the switch to True the same call must fail with 32755.
        UserControl1 control;
        control.InitProperties();
        EXPECT_TRUE((control.*show)().ok());
        control.let(&UserControlFields::CancelError, True, u"");
        auto result = (control.*show)();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().number(), 32755);
        // Neither cancelled call may leave a file name collection behind.
        EXPECT_FALSE(control.fields().cFileName);
    }
}

TEST(ModuleIdentity, ApplicationNameIsTheFileNameWithoutExtension) {
    EXPECT_EQ(applicationNameOf("/usr/lib/vostrel/Pendlow.so"), "Pendlow");
    // Only the part from the last dot goes, so one extension of two remains. Below, a dot in a
    // directory name does not count, and a leading dot does not begin an extension.
    EXPECT_EQ(applicationNameOf("Pendlow.so.1"), "Pendlow.so");
    EXPECT_EQ(applicationNameOf("/opt/x.y/Dialogs"), "Dialogs");
    EXPECT_EQ(applicationNameOf("/opt/.hidden"), ".hidden");
    // Linked into this test, the code reads the test's own file.
    EXPECT_EQ(applicationName(), u"pendlow_control_test");
}

TEST(Pictures, AreSixteenColourBitmapsOfTheirSizes) {
    struct Expected {
        std::span<const std::uint8_t> data;
        std::uint32_t width, height;
    };
    // Bitmap header numbers are little-endian; putting them together byte by byte works at any
    // alignment and on any host.
    auto read32 = [](std::span<const std::uint8_t> d, std::size_t at) {
        return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
               std::uint32_t(d[at + 3]) << 24;
    };
    for (const Expected& e : {Expected{toolboxBitmap(), 16, 15}, Expected{logoBitmap(), 16, 16}}) {
        // 14 bytes of file header and 40 of info header. This must stop the test when it fails,
        // since the reads below index into those bytes.
        ASSERT_GE(e.data.size(), 54u);
        EXPECT_EQ(e.data[0], 'B');
        EXPECT_EQ(e.data[1], 'M');
        EXPECT_EQ(read32(e.data, 2), e.data.size());
        EXPECT_EQ(read32(e.data, 18), e.width);
        EXPECT_EQ(read32(e.data, 22), e.height);
        EXPECT_EQ(e.data[28], 4);           // bits a pixel
        EXPECT_EQ(read32(e.data, 46), 16u); // colours
        // Headers, 16 palette entries of 4 bytes, then the rows: 16 pixels at 4 bits take 8 bytes,
        // already a multiple of 4, so no padding. The 15 rows of the toolbox bitmap give 238
        // bytes, the 16 of the logo 246.
        EXPECT_EQ(e.data.size(), 14 + 40 + 16 * 4 + e.height * 8);
    }
}
