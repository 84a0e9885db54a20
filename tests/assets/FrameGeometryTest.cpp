// The frame's layout for a table of windows: the show's own, and scaled with and
// without textures of any size.
#include "assets/FrameGeometry.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const PixelRect& r, int x, int y, int width, int height)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

struct ScaledCase {
    int width, height;
    bool anySize;
    double k;
    int passWidth, passHeight;
    int bandX, bandY, bandWidth, bandHeight;
    int targetWidth, targetHeight;
    int largest;
};

const ScaledCase scaledCases[] = {
    // 4:3 sizes: the band fills the width, with the show's bars scaled.
    {640, 480, true, 1.0, 512, 256, 0, 104, 640, 272, 640, 272, 640},
    {640, 480, false, 1.0, 512, 256, 0, 104, 640, 272, 1024, 512, 1024},
    {1280, 960, true, 2.0, 1024, 512, 0, 208, 1280, 544, 1280, 544, 1280},
    {1280, 960, false, 2.0, 1024, 512, 0, 208, 1280, 544, 2048, 1024, 2048},
    // 16:9: the band fills the width; without textures of any size the pass
    // falls back to the largest power-of-two multiple within k.
    {1920, 1080, true, 3.0, 1536, 768, 0, 132, 1920, 816, 1920, 816, 1920},
    {1920, 1080, false, 3.0, 1024, 512, 0, 132, 1920, 816, 2048, 1024, 2048},
    {3840, 2160, true, 6.0, 3072, 1536, 0, 264, 3840, 1632, 3840, 1632, 3840},
    {3840, 2160, false, 6.0, 2048, 1024, 0, 264, 3840, 1632, 4096, 2048, 4096},
    // Non-integer k, rounded to whole pixels and centred.
    {1366, 768, true, 1366.0 / 640, 1093, 546, 0, 93, 1366, 581, 1366, 581, 1366},
    {1024, 768, false, 1.6, 512, 256, 0, 166, 1024, 435, 1024, 512, 1024},
    // Wider than the band: height-bound, black at the sides.
    {2560, 800, true, 800.0 / 272, 1506, 753, 339, 0, 1882, 800, 1882, 800, 1882},
    // Smaller than the show.
    {320, 240, true, 0.5, 256, 128, 0, 52, 320, 136, 320, 136, 320},
};

} // namespace

TEST(FrameGeometry, TheShowsOwnLayoutIsTodaysNumbersInEveryWindow)
{
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{800, 600}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const FrameGeometry g = fixedFrameGeometry(w, h);
        EXPECT_FALSE(g.scaled);
        EXPECT_EQ(g.passWidth, 512);
        EXPECT_EQ(g.passHeight, 256);
        expectRect(g.letterbox, 0, 104, w, h - 208);
        expectRect(g.bandCopy, 0, 104, 640, 272); // whatever the window
        EXPECT_EQ(g.bandTargetWidth, 1024);
        EXPECT_EQ(g.bandTargetHeight, 512);
        EXPECT_EQ(g.bandS, 0.625f);
        EXPECT_EQ(g.bandT, 0.53125f);
        expectRect(g.mirrorViewport, 0, 0, w, h);
        EXPECT_EQ(g.mirrorOrthoWidth, w);
        EXPECT_EQ(g.mirrorOrthoTop, 0.0);
        EXPECT_EQ(g.mirrorOrthoBottom, h);
        EXPECT_EQ(g.aspect, double(w) / double(h));
        EXPECT_EQ(g.largestTargetSide(), 1024);
    }
}

TEST(FrameGeometry, ScaledLayoutsForATableOfWindows)
{
    for (const ScaledCase& c : scaledCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.anySize ? " any size" : " powers of two"));
        const double k = frameScale(c.width, c.height);
        EXPECT_DOUBLE_EQ(k, c.k);
        const FrameGeometry g = scaledFrameGeometry(c.width, c.height, k, c.anySize);
        EXPECT_TRUE(g.scaled);
        EXPECT_EQ(g.passWidth, c.passWidth);
        EXPECT_EQ(g.passHeight, c.passHeight);
        expectRect(g.letterbox, c.bandX, c.bandY, c.bandWidth, c.bandHeight);
        expectRect(g.bandCopy, c.bandX, c.bandY, c.bandWidth, c.bandHeight);
        EXPECT_EQ(g.bandTargetWidth, c.targetWidth);
        EXPECT_EQ(g.bandTargetHeight, c.targetHeight);
        EXPECT_FLOAT_EQ(g.bandS, float(c.bandWidth) / float(c.targetWidth));
        EXPECT_FLOAT_EQ(g.bandT, float(c.bandHeight) / float(c.targetHeight));
        EXPECT_EQ(g.largestTargetSide(), c.largest);
        // The band is centred: the bars differ by at most a pixel.
        EXPECT_LE(c.width - 2 * c.bandX - c.bandWidth, 1);
        EXPECT_LE(c.height - 2 * c.bandY - c.bandHeight, 1);
        // The tiles' 640x480 grid has its band rows over the band, and the scenes
        // keep the show's projection.
        expectRect(g.mirrorViewport, c.bandX, c.bandY, c.bandWidth, c.bandHeight);
        EXPECT_EQ(g.mirrorOrthoWidth, 640.0);
        EXPECT_EQ(g.mirrorOrthoTop, 104.0);
        EXPECT_EQ(g.mirrorOrthoBottom, 376.0);
        EXPECT_DOUBLE_EQ(g.aspect, 4.0 / 3.0);
    }
}
