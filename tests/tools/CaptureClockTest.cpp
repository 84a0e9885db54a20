/*
 * Checks the timing and the overview image of a capture. A rate is parsed into an exact fraction,
 * frameTime turns a frame number into milliseconds from a start, and frameCount must agree with it
 * on which frames fall before the end. The contact sheet is checked by reading single pixels of a
 * tiny sheet.
 */
#include "tools/capture/ContactSheet.h"
#include "tools/capture/FrameClock.h"

#include <gtest/gtest.h>

TEST(CaptureClock, ParsesRatesAndRefusesNonsense)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t num, den;
    } cases[] = {
        {"60", true, 60, 1},       {"60000/1001", true, 60000, 1001}, {"29.97", true, 2997, 100},
        {"0", false, 0, 0},        {"-5", false, 0, 0},               {"30/0", false, 0, 0},
        {"abc", false, 0, 0},      {"", false, 0, 0},                 {"1/2/3", false, 0, 0},
    };
    for (const Case& c : cases) {
        FrameRate r;
        EXPECT_EQ(parseFrameRate(c.text, &r), c.ok) << c.text;
        // A refused text leaves nothing to compare, so the zeros in those rows are never read.
        if (c.ok) {
            EXPECT_EQ(r.numerator, c.num) << c.text;
            EXPECT_EQ(r.denominator, c.den) << c.text;
        }
    }
}

TEST(CaptureClock, FrameTimesRoundDownToWholeMilliseconds)
{
    FrameRate ntsc{60000, 1001};
    // Frame k's instant is k × 16.6833 ms.
    EXPECT_EQ(frameTime(400, ntsc, 0), 400);
    EXPECT_EQ(frameTime(400, ntsc, 1), 416);
    EXPECT_EQ(frameTime(400, ntsc, 3), 450);
    EXPECT_EQ(frameTime(400, ntsc, 60000), 400 + 1001000);
    FrameRate sixty{60, 1};
    // The exact instant is -983.33, and rounding down gives -984; cutting towards zero would give
    // -983.
    EXPECT_EQ(frameTime(-1000, sixty, 1), -984);
    EXPECT_EQ(frameTime(0, sixty, 3), 50);
}

TEST(CaptureClock, CountsTheFramesOfAHalfOpenRange)
{
    FrameRate sixty{60, 1};
    // Frame 60 falls exactly on 1000 and is left out; an end of 1001 lets it in.
    EXPECT_EQ(frameCount(0, 1000, sixty), 60);
    EXPECT_EQ(frameCount(0, 1001, sixty), 61);
    EXPECT_EQ(frameCount(0, 17, sixty), 2); // frames at 0 and 16
    EXPECT_EQ(frameCount(5, 5, sixty), 0);
    FrameRate ntsc{60000, 1001};
    int64_t n = frameCount(400, 202400, ntsc);
    // Frame n - 1 must be the last before the end, and frame n the first at or past it.
    EXPECT_LT(frameTime(400, ntsc, n - 1), 202400);
    EXPECT_GE(frameTime(400, ntsc, n), 202400);
}

TEST(ContactSheet, LaysOutOneLabelledThumbnailPerFrame)
{
    // Two 8×4 frames, white and mid-grey, on a sheet of 2 columns with 4×2 thumbnails.
    std::vector<uint8_t> white(8 * 4 * 4, 255), grey(8 * 4 * 4, 128);
    // Room for three frames in 2 columns makes two rows, though just two frames are added.
    ContactSheet sheet(4, 2, 2, 3);
    sheet.add(white.data(), 8, 4, "1");
    sheet.add(grey.data(), 8, 4, "2");
    EXPECT_EQ(sheet.width(), 2 * (4 + 8));
    EXPECT_EQ(sheet.height(), 2 * (2 + 8 + 11));
    // The pixels are stored bottom row first with four bytes each, so y is flipped and the first
    // channel is read.
    auto at = [&](int x, int yFromTop) { return sheet.pixels()[(size_t(sheet.height() - 1 - yFromTop) * size_t(sheet.width()) + size_t(x)) * 4]; };
    EXPECT_EQ(at(4, 4), 255);
    EXPECT_EQ(at(12 + 4, 4), 128);
    EXPECT_EQ(at(12 + 4 + 3, 5), 128);
    EXPECT_EQ(at(0, 0), 0);
    // The label "1" has lit pixels under the first thumbnail.
    int lit = 0;
    for (int y = 8; y < 8 + 11; ++y)
        for (int x = 0; x < 12; ++x)
            lit += at(x, y) > 200;
    EXPECT_GT(lit, 5);
    EXPECT_NE(labelGlyph('7'), nullptr);
    EXPECT_EQ(labelGlyph('Q'), nullptr);
}
