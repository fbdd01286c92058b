// ChooseFontA and ChooseColorA answered through the responder seam: the dialog's rules hold for every
// answer, and the record and block come back as a caller reads them.

#include "platform/sysdlg/color_dialog_request.h"
#include "platform/sysdlg/font_choice.h"
#include "platform/sysdlg/font_dialog_request.h"
#include "platform/sysdlg/font_faces.h"
#include "support/scripted_responder.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace platform::sysdlg;

namespace {

// Calls ChooseFontA and ChooseColorA with a ScriptedResponder in the user's place, and tests the
// helpers that list faces and parse sizes. logFont() makes a font block and record() a CHOOSEFONTA
// pointing at it, so the block must outlive the call. A test arms the responder, makes the call,
// then compares block and record with the answer, or with their earlier state after a cancel or
// refusal. An accepted answer is written into both, so they are rebuilt before another answer is
// tried.
LOGFONTA logFont(const char* face) {
    LOGFONTA f{};
    f.lfHeight = 13;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfPitchAndFamily = FF_ROMAN;
    // Copying at most LF_FACESIZE - 1 characters into the zeroed block leaves the last byte NUL,
    // even for a face name that is too long.
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// Two units meet here: iPointSize counts tenths of a point, so 120 is 12 points, while nSizeMin
// and nSizeMax are whole points. The limits apply only because CF_LIMITSIZE is set.
CHOOSEFONTA record(LOGFONTA* font) {
    CHOOSEFONTA r{};
    r.lStructSize = sizeof r;
    r.lpLogFont = font;
    r.iPointSize = 120;
    r.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE |
              CF_FORCEFONTEXIST;
    r.nFontType = REGULAR_FONTTYPE;
    r.nSizeMin = 10;
    r.nSizeMax = 72;
    return r;
}

// The family the font configuration puts in place of `face`, as the system's own tool names it.
std::string fontconfigSubstitute(const char* face) {
    // The command passes through a shell; the single quotes keep a face with spaces as one
    // argument, so face must not contain a single quote itself.
    std::string command = std::string("fc-match -f '%{family}' '") + face + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    // fc-match may give several names for one family, separated by commas; the first is kept.
    // Without a comma the whole text is returned, and if the tool could not run the result is
    // empty, which the caller asserts against.
    return out.substr(0, out.find(','));
}

} // namespace

TEST(ChooseFont, OpensOnTheBlocksFontOrTheSubstituteForAMissingFace) {
    testing_support::ScriptedResponder user;
    user.always<FontDialogRequest>(std::nullopt);
    LOGFONTA present = logFont("DejaVu Sans");
    CHOOSEFONTA r = record(&present);
    EXPECT_EQ(ChooseFontA(&r), 0); // cancelled
    LOGFONTA missing = logFont("NoSuchFace Pro");
    r = record(&missing);
    EXPECT_EQ(ChooseFontA(&r), 0);

    const auto asked = user.asked<FontDialogRequest>();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].startFace, "DejaVu Sans");
    EXPECT_EQ(std::memcmp(&asked[0].logFont, &present, sizeof present), 0);
    EXPECT_EQ(asked[0].record.Flags, r.Flags);
    // The expected face is looked up at run time, since the substitute depends on the fonts and
    // configuration of the machine.
    const std::string substitute = fontconfigSubstitute("NoSuchFace Pro");
    ASSERT_FALSE(substitute.empty());
    EXPECT_EQ(asked[1].startFace, substitute);
    // A cancel leaves the block as it was.
    EXPECT_STREQ(missing.lfFaceName, "NoSuchFace Pro");
}

TEST(ChooseFont, TakesOnlyExistingFacesAndHalfPointSizesWithinTheLimits) {
    struct Row {
        FontChoice choice;
        bool taken;
    };
    const Row rows[] = {
        {{"DejaVu Sans", 105, FW_NORMAL}, true},  // half points
        {{"dejavu sans", 720, FW_BOLD}, true},    // the face in any case; the largest size
        {{"DejaVu Sans", 100, FW_NORMAL}, true},  // the smallest
        {{"DejaVu Sans", 90, FW_NORMAL}, false},  // below the limit
        {{"DejaVu Sans", 730, FW_NORMAL}, false}, // above it
        {{"DejaVu Sans", 103, FW_NORMAL}, false}, // not a half point
        {{"NoSuchFace Pro", 120, FW_NORMAL}, false},
        {{"", 120, FW_NORMAL}, false},
    };
    for (const Row& row : rows) {
        testing_support::ScriptedResponder user;
        user.always<FontDialogRequest>(row.choice);
        LOGFONTA font = logFont("DejaVu Sans");
        CHOOSEFONTA r = record(&font);
        // Taken before the call, so a refused row can show that no byte of the block changed.
        const LOGFONTA before = font;
        EXPECT_EQ(ChooseFontA(&r) != 0, row.taken) << row.choice.face << " " << row.choice.pointSize;
        if (!row.taken) {
            EXPECT_EQ(std::memcmp(&font, &before, sizeof font), 0);
            EXPECT_EQ(r.iPointSize, 120);
            continue;
        }
        // Holds for the lower-case row too: the block receives the family's own spelling, not the
        // answer's.
        EXPECT_STREQ(font.lfFaceName, "DejaVu Sans");
        EXPECT_EQ(r.iPointSize, row.choice.pointSize);
        EXPECT_EQ(font.lfWeight, row.choice.weight);
        // Tenths of a point become pixels at 96 per inch, rounded by adding half the divisor: 105
        // gives (10080 + 360) / 720 = 14, stored as -14. The negative sign marks a character
        // height rather than a cell height.
        EXPECT_EQ(font.lfHeight, -LONG((row.choice.pointSize * 96 + 360) / 720));
    }
}

TEST(ChooseFont, WritesTheEffectsAndColourOnlyWhenTheRecordAsksForThem) {
    testing_support::ScriptedResponder user;
    user.always<FontDialogRequest>(FontChoice{"DejaVu Serif", 115, FW_BOLD, true, true, true, 0x0000FF});
    LOGFONTA font = logFont("DejaVu Sans");
    CHOOSEFONTA r = record(&font);
    ASSERT_NE(ChooseFontA(&r), 0);
    EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(r.rgbColors, 0x0000FFu);
    EXPECT_EQ(r.nFontType, BOLD_FONTTYPE | ITALIC_FONTTYPE | SCREEN_FONTTYPE);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET); // what the choice does not name stays

    font = logFont("DejaVu Sans");
    r = record(&font);
    // The same answer is given again, but without CF_EFFECTS its underline, strikeout and colour
    // must not reach the fresh block and record, which keep their zeros.
    r.Flags &= ~DWORD(CF_EFFECTS);
    ASSERT_NE(ChooseFontA(&r), 0);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(r.rgbColors, 0u);

    // A record the function cannot read is refused without a dialog.
    user.clear();
    // The record is rebuilt for each bad input so that only one thing is wrong at a time: first
    // the size, then the missing block. The count at the end covers all three calls.
    r = record(&font);
    r.lStructSize = 12;
    EXPECT_EQ(ChooseFontA(&r), 0);
    r = record(nullptr);
    EXPECT_EQ(ChooseFontA(&r), 0);
    EXPECT_EQ(ChooseFontA(nullptr), 0);
    EXPECT_EQ(user.count(), 0u);
}

TEST(ChooseFont, ReturnsTheChosenFacesWeightWidthAndStyleName) {
    struct Row {
        FontChoice choice;
        LONG weight;
        bool narrow; // lfWidth set, narrower than the normal face's
        WORD type;
    };
    const Row rows[] = {
        {{"DejaVu Sans", 120, 200, false, false, false, 0, "ExtraLight", 100}, 200, false, REGULAR_FONTTYPE},
        {{"DejaVu Sans", 120, 700, false, false, false, 0, "Condensed Bold", 87}, 700, true, BOLD_FONTTYPE},
        {{"DejaVu Sans", 120, 400, true, false, false, 0, "Condensed Oblique", 87}, 400, true,
         REGULAR_FONTTYPE | ITALIC_FONTTYPE},
    };
    QFont normal(QStringLiteral("DejaVu Sans"));
    // 16 pixels is what the rows' 12 points come to, (120 * 96 + 360) / 720, so the widths
    // compared below belong to the same size.
    normal.setPixelSize(16);
    const int normalWidth = QFontMetrics(normal).averageCharWidth();
    for (const Row& row : rows) {
        testing_support::ScriptedResponder user;
        user.always<FontDialogRequest>(row.choice);
        LOGFONTA font = logFont("DejaVu Sans");
        CHOOSEFONTA r = record(&font);
        char style[LF_FACESIZE];
        // Filled without a NUL, the buffer compares equal later only if the call writes both the
        // style name and its terminator.
        std::memset(style, 'x', sizeof style);
        r.Flags |= CF_USESTYLE;
        r.lpszStyle = style;
        ASSERT_NE(ChooseFontA(&r), 0) << row.choice.style;
        EXPECT_EQ(font.lfWeight, row.weight);
        EXPECT_EQ(font.lfItalic, row.choice.italic ? 1 : 0);
        EXPECT_STREQ(style, row.choice.style.c_str());
        // Weight 700 reports bold, while 200 and 400 both count as regular; a slanted face adds
        // the italic bit.
        EXPECT_EQ(r.nFontType, row.type | SCREEN_FONTTYPE);
        if (row.narrow) {
            EXPECT_GT(font.lfWidth, 0);
            EXPECT_LT(font.lfWidth, normalWidth);
        } else {
            // Zero leaves the width to the font mapper, so a normal-width face does not pin one.
            EXPECT_EQ(font.lfWidth, 0);
        }
    }
}

TEST(FontFaces, AFamilyListsItsOwnFacesWithTheirWeightSlantAndWidth) {
    const std::vector<FontFace> faces = facesOf("DejaVu Sans");
    // A style that is not listed gives nullopt, so the comparison below fails with its name
    // instead of reading a face that is not there.
    auto find = [&](const char* style) -> std::optional<FontFace> {
        for (const FontFace& face : faces)
            if (face.style == style)
                return face;
        return std::nullopt;
    };
    const FontFace expected[] = {
        {"Book", 400, false, 100},          {"ExtraLight", 200, false, 100}, {"Bold Oblique", 700, true, 100},
        {"Condensed Bold", 700, false, 87}, {"Condensed Oblique", 400, true, 87},
    };
    for (const FontFace& face : expected)
        EXPECT_EQ(find(face.style.c_str()), face) << face.style;
    // front() needs a non-empty list, hence an assertion that stops the test.
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces.front().width, 100); // the normal width first
    EXPECT_EQ(closestFace(faces, 400, false).style, "Book");
    EXPECT_EQ(closestFace(faces, 700, true).style, "Bold Oblique");
    // No face listed above has weight 350: Book at 400 is 50 away and ExtraLight at 200 is 150
    // away, so Book is nearer.
    EXPECT_EQ(closestFace(faces, 350, false).style, "Book");

    // A family the font configuration does not have (a printer's own font) is offered as itself.
    EXPECT_EQ(facesOf("Helvetica-Narrow-BoldOblique"), (std::vector<FontFace>{{"Regular", 400, false, 100}}));
}

TEST(FontChoice, ASizeIsRefusedSayingWhatIsWrongWithIt) {
    LOGFONTA font = logFont("DejaVu Sans");
    const CHOOSEFONTA r = record(&font);
    const std::string halfPoints = "Size must be a number of whole or half points, such as 10 or 10.5.";
    const std::string range = "Size must be between 10 and 72 points.";
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"10.25", halfPoints}, {"12pt", halfPoints}, {"ten", halfPoints}, {"", halfPoints},
        {"9.5", range},        {"73", range},       {"10", std::nullopt}, {"71.5", std::nullopt},
    };
    const auto said = [](const std::optional<Refusal>& refused) {
        return refused ? std::optional(refused->text()) : std::nullopt;
    };
    // Text that does not parse reaches sizeRefusal() as an empty optional and gets the half-point
    // message. Text that parses is held against the limits: "9.5" becomes 95, below 10 points or
    // 100 tenths, and gets the range message.
    for (const auto& [text, why] : rows)
        EXPECT_EQ(said(sizeRefusal(parsePointSize(text), r)), why) << text;
    EXPECT_EQ(said(sizeRefusal(103, r)), halfPoints); // an answer not on a half point
}

TEST(FontChoice, SizesAsAUserTypesThem) {
    struct Row {
        const char* text;
        std::optional<int> tenths;
    };
    // Sizes come out in tenths, with a comma or a point as the separator. "10.4" would be 104, not
    // a multiple of five, and is rejected rather than rounded.
    const Row rows[] = {{"10", 100}, {"10.5", 105}, {" 10,5 ", 105}, {"72.0", 720}, {"11.", 110},
                        {"10.25", std::nullopt}, {"10.4", std::nullopt}, {"ten", std::nullopt},
                        {"", std::nullopt}, {"-5", std::nullopt}, {"99999", std::nullopt}};
    for (const Row& row : rows)
        EXPECT_EQ(parsePointSize(row.text), row.tenths) << row.text;
    // The way back drops a zero fraction, so 720 reads "72" and not "72.0".
    EXPECT_EQ(pointSizeText(105), "10.5");
    EXPECT_EQ(pointSizeText(720), "72");
}

TEST(ChooseColor, ReadsAndWritesBackTheCustomColours) {
    testing_support::ScriptedResponder user;
    ColorChoice choice;
    choice.color = 0xFF0000;
    // Every slot gets a different grey, from 0 to 0x0F0F0F, so a skipped or swapped entry would
    // show.
    for (std::size_t i = 0; i < 16; ++i)
        choice.customColors[i] = COLORREF(0x010101 * i);
    user.always<ColorDialogRequest>(choice);

    COLORREF custom[16];
    // White matches none of the answer's greys, which tells the colours sent to the dialog from
    // those written back.
    std::fill(std::begin(custom), std::end(custom), 0xFFFFFFu);
    CHOOSECOLORA r{};
    r.lStructSize = sizeof r;
    r.lpCustColors = custom;
    ASSERT_NE(ChooseColorA(&r), 0);
    EXPECT_EQ(r.rgbResult, 0xFF0000u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(custom[i], COLORREF(0x010101 * i));
    const auto asked = user.asked<ColorDialogRequest>();
    ASSERT_EQ(asked.size(), 1u);
    // The caller's array has been overwritten by now, yet the recorded request still shows the
    // white it was opened with.
    for (COLORREF c : asked[0].customColors)
        EXPECT_EQ(c, 0xFFFFFFu);

    user.always<ColorDialogRequest>(std::nullopt);
    // An arbitrary mark: the cancelled call must leave it in place, along with the custom colours
    // from the first call.
    r.rgbResult = 7;
    EXPECT_EQ(ChooseColorA(&r), 0);
    EXPECT_EQ(r.rgbResult, 7u);
    EXPECT_EQ(custom[3], 0x030303u);
}
