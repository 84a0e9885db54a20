// The frame's layout for a table of windows: the show's own, and scaled with and
// without textures of any size.
#include "assets/FrameGeometry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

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

// Where each kind of frame is drawn: straight into the window where the picture must
// stay as it was (the 640x480 show, k' = k, no targets, outputs below the band), else
// in a target whose band is scaled into the output's band.
TEST(FrameSurface, ChoosesTheWindowOrATargetForATableOfOutputsAndScales)
{
    struct Case {
        const char* what;
        int width, height;
        bool ownLayout;
        double asked; // 0: unset (k)
        bool drawable;
        bool direct;
        double drawScale;
        int surfaceWidth, surfaceHeight;
        bool fixedLayout; // the show's own 640x480 layout in its surface
        PixelRect shown;
    };
    const Case cases[] = {
        {"the default show", 640, 480, true, 1.0, true, true, 1.0, 640, 480, true, {0, 104, 640, 272}},
        {"a mode that did not take", 1600, 900, true, 1.0, true, false, 1.0, 640, 480, true, {0, 110, 1600, 680}},
        {"fit 1:1", 640, 400, true, 1.0, true, false, 1.0, 640, 480, true, {0, 64, 640, 272}},
        {"no targets: sharp", 1600, 900, true, 1.0, false, true, 2.5, 1600, 900, false, {0, 110, 1600, 680}},
        {"below the band", 320, 240, true, 1.0, true, true, 1.0, 320, 240, true, {0, 104, 320, 32}},
        {"--hd, no scale", 1920, 1080, false, 0, true, true, 3.0, 1920, 1080, false, {0, 132, 1920, 816}},
        {"K = k", 1920, 1080, false, 3.0, true, true, 3.0, 1920, 1080, false, {0, 132, 1920, 816}},
        {"K above k", 1920, 1080, false, 5.0, true, true, 3.0, 1920, 1080, false, {0, 132, 1920, 816}},
        {"K = 1", 1920, 1080, false, 1.0, true, false, 1.0, 640, 480, true, {0, 132, 1920, 816}},
        {"K below 1", 1920, 1080, false, 0.5, true, false, 1.0, 640, 480, true, {0, 132, 1920, 816}},
        {"K between", 1920, 1080, false, 1.5, true, false, 1.5, 960, 408, false, {0, 132, 1920, 816}},
        {"K between, 1600x900", 1600, 900, false, 2.0, true, false, 2.0, 1280, 544, false, {0, 110, 1600, 680}},
        {"--hd at k = 1", 640, 400, false, 1.0, true, true, 1.0, 640, 400, false, {0, 64, 640, 272}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameSurface s =
            frameSurface(c.width, c.height, c.ownLayout, c.asked > 0 ? &c.asked : nullptr, true, c.drawable);
        EXPECT_EQ(s.direct, c.direct);
        EXPECT_DOUBLE_EQ(s.drawScale, c.drawScale);
        EXPECT_DOUBLE_EQ(s.outputScale, c.direct && c.fixedLayout ? 1.0 : frameScale(c.width, c.height));
        EXPECT_EQ(s.width, c.surfaceWidth);
        EXPECT_EQ(s.height, c.surfaceHeight);
        EXPECT_EQ(!s.frame.scaled, c.fixedLayout);
        expectRect(s.shown, c.shown.x, c.shown.y, c.shown.width, c.shown.height);
        if (!s.direct) {
            // Everything the frame draws lies inside its target.
            EXPECT_LE(s.frame.bandCopy.x + s.frame.bandCopy.width, s.width);
            EXPECT_LE(s.frame.bandCopy.y + s.frame.bandCopy.height, s.height);
            EXPECT_LE(s.frame.passWidth, s.width);
            EXPECT_LE(std::max(s.frame.passHeight, 256), s.height);
        }
    }
}

TEST(FrameSurface, LaddersRiseFromOneAndEndOnK)
{
    struct Case {
        double k;
        std::vector<double> ladder;
    };
    const Case cases[] = {
        {3.0, {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}},
        {1600.0 / 640, {1.0, 1.25, 1.5, 2.0, 2.5}},
        {1366.0 / 640, {1.0, 1.25, 1.5, 2.0, 1366.0 / 640}},
        {6.0, {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0}},
        {1.0, {1.0}},
        {0.5, {0.5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleLadder(c.k), c.ladder) << "k " << c.k;
}
