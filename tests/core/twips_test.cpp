// Twips to pixels and to HIMETRIC, against numbers worked out by hand: the window tests compare
// geometry through these conversions, so the conversions themselves are pinned here.

#include "platform/bridge/twips.h"

#include <gtest/gtest.h>

TEST(Twips, ConvertToPixelsAndHimetricAsTheFormsDrawThem) {
    const struct {
        int twips;
        int pixels; // 15 twips to a pixel at 96 dpi, to the nearest pixel
    } toPixels[] = {{0, 0},    {7, 0},    {8, 1},      {15, 1},     {22, 1},    {23, 2},
                    {360, 24}, {375, 25}, {3480, 232}, {6375, 425}, {7500, 500}};
    for (const auto& row : toPixels)
        EXPECT_EQ(platform::twipsToPixels(row.twips), row.pixels) << row.twips << " twips";
    EXPECT_EQ(platform::pixelsToTwips(25), 375);
    EXPECT_EQ(platform::twipsRect(240, 120, 615, 255), QRect(16, 8, 41, 17));

    // The control's fixed size, 375 x 360 twips, is stored as 661 x 635 HIMETRIC, and back.
    EXPECT_EQ(platform::twipsToHimetric(375), 661);
    EXPECT_EQ(platform::twipsToHimetric(360), 635);
    EXPECT_EQ(platform::himetricToTwips(661), 375);
    EXPECT_EQ(platform::himetricToTwips(635), 360);
    EXPECT_EQ(platform::twipsToHimetric(1440), 2540) << "one inch";
}
