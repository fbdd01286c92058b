// ShowFont and ShowColor through the dispatch interface, with dialog functions that record the record
// (and the font block) exactly as the control passed it and answer as a user would.

#include "control_fixture.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>

using namespace pendlow;
using namespace testing_support;

namespace {

// --- The font dialog ---

struct FontSeen {
    CHOOSEFONTA record{};
    std::string logFont; // the 60 bytes at lpLogFont
    SIZE_T liveBlocks = 0;
};

std::vector<FontSeen> fontSeen;
// Writes the user's choice into the record and the block; returns the dialog's result.
std::function<BOOL(CHOOSEFONTA&, LOGFONTA&)> fontAnswer;

BOOL chooseFont(LPCHOOSEFONTA r) {
    fontSeen.push_back({*r, std::string(reinterpret_cast<const char*>(r->lpLogFont), sizeof(LOGFONTA)),
                        GlobalLiveBlocks()});
    return fontAnswer ? fontAnswer(*r, *r->lpLogFont) : 0;
}

// Answers with a font as the platform writes it.
struct FontAnswer {
    const char* face;
    INT pointSize;
    LONG weight;
    BYTE italic, underline, strikeOut;
    COLORREF color;
};

std::function<BOOL(CHOOSEFONTA&, LOGFONTA&)> confirm(FontAnswer a) {
    return [a](CHOOSEFONTA& r, LOGFONTA& f) {
        std::memset(f.lfFaceName, 0, LF_FACESIZE);
        std::memcpy(f.lfFaceName, a.face, std::min<std::size_t>(std::strlen(a.face), LF_FACESIZE));
        r.iPointSize = a.pointSize;
        f.lfWeight = a.weight;
        f.lfItalic = a.italic;
        f.lfUnderline = a.underline;
        f.lfStrikeOut = a.strikeOut;
        r.rgbColors = a.color;
        return BOOL(1);
    };
}

// --- The colour dialog ---

struct ColorSeen {
    CHOOSECOLORA record{};
    std::array<COLORREF, 16> custom{};
};
std::vector<ColorSeen> colorSeen;
std::optional<COLORREF> colorAnswer; // none: the user cancels

BOOL chooseColor(LPCHOOSECOLORA r) {
    ColorSeen s{*r, {}};
    std::copy_n(r->lpCustColors, 16, s.custom.begin());
    colorSeen.push_back(s);
    // The user defines custom colours whatever they do next.
    for (int i = 0; i < 16; ++i)
        r->lpCustColors[i] = COLORREF(i);
    if (!colorAnswer)
        return 0;
    r->rgbResult = *colorAnswer;
    return 1;
}

class FontAndColor : public ControlFixture {
protected:
    void SetUp() override {
        fontSeen.clear();
        colorSeen.clear();
        fontAnswer = nullptr;
        colorAnswer.reset();
        table.chooseFont = chooseFont;
        table.chooseColor = chooseColor;
        ControlFixture::SetUp();
    }

    struct Font {
        std::u16string name;
        SHORT size;
        LONG color;
        bool bold, italic, underline, strikeThru;
        bool operator==(const Font&) const = default;
    };
    Font font() {
        return {text(DISPID_UserControl1_FontName),
                get(DISPID_UserControl1_FontSize).get().iVal,
                get(DISPID_UserControl1_FontColor).get().lVal,
                get(DISPID_UserControl1_FontBold).get().boolVal != 0,
                get(DISPID_UserControl1_FontItalic).get().boolVal != 0,
                get(DISPID_UserControl1_FontUnderline).get().boolVal != 0,
                get(DISPID_UserControl1_FontStrikeThru).get().boolVal != 0};
    }
    void setFont(const Font& f) {
        put(DISPID_UserControl1_FontName, com::Variant::fromString(f.name));
        put(DISPID_UserControl1_FontSize, com::Variant::fromI2(f.size));
        put(DISPID_UserControl1_FontColor, com::Variant::fromI4(f.color));
        put(DISPID_UserControl1_FontBold, com::Variant::fromBool(f.bold));
        put(DISPID_UserControl1_FontItalic, com::Variant::fromBool(f.italic));
        put(DISPID_UserControl1_FontUnderline, com::Variant::fromBool(f.underline));
        put(DISPID_UserControl1_FontStrikeThru, com::Variant::fromBool(f.strikeThru));
    }
};

} // namespace

TEST_F(FontAndColor, TheFontDialogAlwaysStartsOnArialWithTheRecordOfTheMethod) {
    setFont({u"Courier New", 20, 0x123456, true, true, true, true});
    const SIZE_T before = GlobalLiveBlocks();
    ASSERT_EQ(show(DISPID_UserControl1_ShowFont).hr, S_OK);
    ASSERT_EQ(fontSeen.size(), 1u);
    const FontSeen& s = fontSeen[0];

    // The LOGFONT, byte for byte: 13, 0, 0, 0, 400, then the eight bytes, then "Arial" and NULs.
    std::string expected(60, '\0');
    expected[0] = 13;
    expected[16] = char(400 & 0xFF);
    expected[17] = char(400 >> 8);
    expected[23] = 1;    // DEFAULT_CHARSET
    expected[27] = 0x10; // FF_ROMAN
    std::memcpy(&expected[28], "Arial", 5);
    EXPECT_EQ(s.logFont, expected);
    EXPECT_EQ(s.liveBlocks, before + 1); // the font block, alive for the dialog only

    const CHOOSEFONTA& r = s.record;
    EXPECT_EQ(r.lStructSize, sizeof(CHOOSEFONTA));
    EXPECT_EQ(r.hwndOwner, siteWindow);
    EXPECT_EQ(r.hDC, reinterpret_cast<HDC>(0x1000)); // the current printer's
    EXPECT_EQ(r.iPointSize, 120);
    EXPECT_EQ(r.Flags, 0x12143u);
    EXPECT_EQ(r.rgbColors, 0u);
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, nullptr);
    EXPECT_EQ(r.lpTemplateName, nullptr);
    EXPECT_EQ(r.hInstance, nullptr);
    EXPECT_EQ(r.lpszStyle, nullptr);
    EXPECT_EQ(r.nFontType, 0x400);
    EXPECT_EQ(r.nSizeMin, 10);
    EXPECT_EQ(r.nSizeMax, 72);

    // With no printer installed the dialog still opens, on the screen fonts.
    printers.current.reset();
    ASSERT_EQ(show(DISPID_UserControl1_ShowFont).hr, S_OK);
    ASSERT_EQ(fontSeen.size(), 2u);
    EXPECT_EQ(fontSeen[1].record.hDC, nullptr);
    EXPECT_EQ(fontSeen[1].logFont, expected);
}

TEST_F(FontAndColor, AConfirmedFontSetsEveryFontProperty) {
    struct Row {
        FontAnswer answer;
        Font expected;
    };
    const Row rows[] = {
        // Sizes: tenths of a point to whole points, halves to the even number.
        {{"Arial", 105, 400, 0, 0, 0, 0}, {u"Arial", 10, 0, false, false, false, false}},
        {{"Arial", 115, 400, 0, 0, 0, 0}, {u"Arial", 12, 0, false, false, false, false}},
        {{"Arial", 125, 400, 0, 0, 0, 0}, {u"Arial", 12, 0, false, false, false, false}},
        {{"Arial", 126, 400, 0, 0, 0, 0}, {u"Arial", 13, 0, false, false, false, false}},
        {{"Arial", 720, 400, 0, 0, 0, 0}, {u"Arial", 72, 0, false, false, false, false}},
        // Colour, and the styles at every weight.
        {{"DejaVu Sans", 100, 700, 1, 1, 1, 0xFF}, {u"DejaVu Sans", 10, 255, true, true, true, true}},
        {{"DejaVu Sans", 100, 600, 0, 1, 0, 0xFF0000}, {u"DejaVu Sans", 10, 0xFF0000, true, false, true, false}},
        {{"DejaVu Sans", 100, 500, 1, 0, 1, 0}, {u"DejaVu Sans", 10, 0, false, true, false, true}},
        {{"DejaVu Sans", 100, 900, 0, 0, 0, 0}, {u"DejaVu Sans", 10, 0, true, false, false, false}},
        // A face that fills its 32 bytes without a NUL is read within them.
        {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 100, 400, 0, 0, 0, 0},
         {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 10, 0, false, false, false, false}},
        // A face in UTF-8 becomes its characters.
        {{"Gr\xC3\xBC" "n Sans", 100, 400, 0, 0, 0, 0}, {u"Gr\u00FCn Sans", 10, 0, false, false, false, false}},
    };
    for (const Row& row : rows) {
        setFont({u"Old", 99, 7, true, true, true, true});
        fontAnswer = confirm(row.answer);
        const Outcome out = show(DISPID_UserControl1_ShowFont);
        ASSERT_EQ(out.hr, S_OK) << row.answer.pointSize;
        EXPECT_EQ(out.result.type(), VT_EMPTY);
        EXPECT_EQ(font(), row.expected) << row.answer.face << " " << row.answer.pointSize << " "
                                        << row.answer.weight;
    }
}

TEST_F(FontAndColor, ACancelledFontDialogChangesNothingAndFollowsCancelError) {
    const Font before{u"Courier New", 20, 0x123456, true, false, true, false};
    setFont(before);
    fontAnswer = [](CHOOSEFONTA& r, LOGFONTA& f) {
        // A dialog that wrote before it failed: nothing of it is read.
        r.iPointSize = 300;
        f.lfWeight = 400;
        return BOOL(0);
    };
    Outcome out = show(DISPID_UserControl1_ShowFont);
    EXPECT_EQ(out.hr, S_OK);
    EXPECT_EQ(out.result.type(), VT_EMPTY);
    EXPECT_EQ(font(), before);

    setCancelError(true);
    out = show(DISPID_UserControl1_ShowFont);
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.number, 32755);
    EXPECT_EQ(out.description, u"Cancel was selected.");
    EXPECT_EQ(font(), before);
}

TEST_F(FontAndColor, ASizeTooLargeForTheProperty) {
    setFont({u"Old", 9, 0, false, false, false, false});
    fontAnswer = confirm({"Arial", 400000, 400, 0, 0, 0, 0});
    const Outcome out = show(DISPID_UserControl1_ShowFont);
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.number, 6);
    EXPECT_EQ(text(DISPID_UserControl1_FontName), u"Old"); // nothing applied
}

TEST_F(FontAndColor, TheColourDialogReturnsTheChosenColourAsALong) {
    put(DISPID_UserControl1_FontColor, com::Variant::fromI4(0x00ABCDEF));
    for (COLORREF chosen : {COLORREF(0x0000FF), COLORREF(0xFF0000), COLORREF(0)}) {
        colorAnswer = chosen;
        const Outcome out = show(DISPID_UserControl1_ShowColor);
        ASSERT_EQ(out.hr, S_OK);
        ASSERT_EQ(out.result.type(), VT_I4) << chosen; // black too: 0 is a colour, not an Empty
        EXPECT_EQ(out.result.get().lVal, LONG(chosen));
    }
    // Every call starts on sixteen white custom colours and the same record, whatever the last call did.
    ASSERT_EQ(colorSeen.size(), 3u);
    for (const ColorSeen& s : colorSeen) {
        for (COLORREF c : s.custom)
            EXPECT_EQ(c, 0xFFFFFFu);
        EXPECT_EQ(s.record.lStructSize, sizeof(CHOOSECOLORA));
        EXPECT_EQ(s.record.hwndOwner, siteWindow);
        EXPECT_EQ(s.record.hInstance, HWND(0));
        EXPECT_EQ(s.record.rgbResult, 0u);
        EXPECT_EQ(s.record.Flags, 0u);
        EXPECT_EQ(s.record.lCustData, 0);
        EXPECT_EQ(s.record.lpfnHook, nullptr);
        EXPECT_EQ(s.record.lpTemplateName, nullptr);
    }
    EXPECT_EQ(get(DISPID_UserControl1_FontColor).get().lVal, 0x00ABCDEF);

    colorAnswer.reset();
    Outcome out = show(DISPID_UserControl1_ShowColor);
    EXPECT_EQ(out.hr, S_OK);
    EXPECT_EQ(out.result.type(), VT_EMPTY);
    setCancelError(true);
    out = show(DISPID_UserControl1_ShowColor);
    EXPECT_EQ(out.number, 32755);
    EXPECT_EQ(out.result.type(), VT_EMPTY);
    EXPECT_EQ(get(DISPID_UserControl1_FontColor).get().lVal, 0x00ABCDEF);
}
