// Letterboxed overlays and the blit on a real headless context.
#include "compose/Overlays.h"

#include "tests/compose/ComposeTestSupport.h"
#include "tests/support/HeadlessGl.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Draws the overlays and the blit into a 640x480 window and checks the pixels read back. The
// letterbox band covers rows 104 to 375, and a readback that starts at row 104 counts its rows
// from the band's bottom. The tests use textures whose colours encode position or a known value,
// so a shifted, flipped or wrongly weighted draw shows up as a wrong number. Each test clears the
// window first, because the blends add to what is already there.
struct OverlaysTest : ::testing::Test {
    HeadlessGl& gl = sharedGl();
};

// Rows of the window outside the band, bottom 104 and top 104.
void expectBarsBlack(const HeadlessGl& gl)
{
    const std::vector<uint8_t> all = gl.readPixels(0, 0, 640, 480);
    // Rows 103 and 376 touch the band on either side, so an overlay one row too tall fails here.
    for (int y : {0, 50, 103, 376, 420, 479})
        for (int x : {0, 320, 639})
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(pixelAt(all, 640, x, y)[ch], 0) << x << "," << y;
}

} // namespace

TEST_F(OverlaysTest, AdditiveFillsOnlyTheBandAndAdds)
{
    TROX_REQUIRE_GL(gl);
    auto tex = makeUniform(64, 64, 200, 100, 40);
    clearWindow(0, 0, 0);
    glViewport(0, 104, 640, 272);
    glClearColor(0.2f, 0.2f, 0.2f, 0);
    // glClear ignores the viewport; the scissor is what keeps the grey inside the band and the
    // bars black.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 104, 640, 272);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    overlayAdditive(0.5f, 640, 480, *tex);
    expectBarsBlack(gl);
    const std::vector<uint8_t> band = gl.readPixels(0, 104, 640, 272);
    for (int y : {0, 135, 271})
        for (int x : {0, 320, 639}) {
            const uint8_t* p = pixelAt(band, 640, x, y);
            // The grey is 0.2 x 255 = 51, and alpha 0.5 adds half of each texel: 100, 50 and 20.
            EXPECT_NEAR(p[0], 51 + 100, 1);
            EXPECT_NEAR(p[1], 51 + 50, 1);
            EXPECT_NEAR(p[2], 51 + 20, 1);
        }
    // Red would reach 51 + 100 + 200 = 351 and clamps to 255, while green only reaches 201, which
    // the last check relies on.
    overlayAdditive(1.0f, 640, 480, *tex); // saturates
    EXPECT_EQ(gl.readPixels(320, 200, 1, 1)[0], 255);
    overlayAdditive(0.0f, 640, 480, *tex); // changes nothing
    const std::vector<uint8_t> after = gl.readPixels(320, 200, 1, 1);
    EXPECT_EQ(after[0], 255);
    EXPECT_NEAR(after[1], 51 + 50 + 100, 1);
}

TEST_F(OverlaysTest, LetterboxedQuadsAreHiddenBehindNearerDepth)
{
    TROX_REQUIRE_GL(gl);
    auto tex = makeUniform(16, 16, 255, 255, 255);
    clearWindow(0, 0, 0);
    // Depth 0.25 written over the left half of the band.
    glEnable(GL_SCISSOR_TEST);
    // A depth clear obeys the scissor too, so the right half keeps the depth that clearWindow
    // left.
    glScissor(0, 104, 320, 272);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    overlayAdditiveFrame(1.0f, 640, 480, *tex);
    // One draw is checked on both halves: x 100 lies behind the 0.25 depth and stays black, x 500
    // receives the white texel.
    EXPECT_EQ(gl.readPixels(100, 240, 1, 1)[0], 0);
    EXPECT_EQ(gl.readPixels(500, 240, 1, 1)[0], 255);
}

TEST_F(OverlaysTest, FrameOverlayShowsTheBandCopyUpright)
{
    TROX_REQUIRE_GL(gl);
    // A 1024x512 target whose band region has red rising with the texture row.
    auto tex = makeTexture(1024, 512, [](int, int y, uint8_t* p) {
        // Red climbs from 0 in row 0 to 255 in row 271, so a flipped copy would start at 255. Blue
        // fills the rows above the band region, so any blue in the result means the overlay
        // sampled too far up.
        p[0] = uint8_t(y < 272 ? y * 255 / 271 : 0);
        p[1] = 0;
        p[2] = uint8_t(y >= 272 ? 255 : 0);
    });
    clearWindow(0, 0, 0);
    overlayAdditiveFrame(1.0f, 640, 480, *tex);
    const std::vector<uint8_t> band = gl.readPixels(0, 104, 640, 272);
    // Sixteen rows are sampled, 0 to 255; row 136, for example, expects 136 x 255 / 271 = 127. The
    // tolerance of 2 leaves room for rounding in the ramp and the sampling.
    for (int y = 0; y < 272; y += 17) {
        EXPECT_NEAR(pixelAt(band, 640, 300, y)[0], y * 255 / 271, 2) << y;
        EXPECT_EQ(pixelAt(band, 640, 300, y)[2], 0) << y;
    }
}

TEST_F(OverlaysTest, InvertFrameBlendsEachSideWithItsComplement)
{
    TROX_REQUIRE_GL(gl);
    struct Case {
        uint8_t src;
        float dst;
        int expected; // 255 x (s(1-s) + d(1-d))
    };
    // Source 255 over 0.25 gives 0 + 0.25 x 0.75 = 0.1875, or 48. Source 0 over 0.5 gives 64;
    // weighting each side by the other's complement would give 128 instead, so the rows tell the
    // two blends apart.
    const Case cases[] = {
        {0, 0.5f, 64}, {255, 0.5f, 64}, {255, 0.25f, 48}, {128, 0.5f, 128}, {128, 0.0f, 64}, {0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        auto tex = makeUniform(1024, 512, c.src, c.src, c.src);
        clearWindow(c.dst, c.dst, c.dst);
        // The expected value is the same for both alphas: this blend must not depend on alpha.
        for (float alpha : {1.0f, 0.3f}) {
            // The blend reads the destination, so the second alpha needs a fresh background rather
            // than the first result.
            clearWindow(c.dst, c.dst, c.dst);
            overlayInvertFrame(alpha, 640, 480, *tex);
            const std::vector<uint8_t> p = gl.readPixels(320, 240, 1, 1);
            EXPECT_NEAR(p[0], c.expected, 1) << int(c.src) << " " << c.dst << " alpha " << alpha;
        }
    }
}

TEST_F(OverlaysTest, InvertFrameLeavesNoChannelAboveHalf)
{
    TROX_REQUIRE_GL(gl);
    auto tex = makeTexture(1024, 512, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 7 + y);
        p[1] = uint8_t(x ^ y);
        p[2] = uint8_t(255 - x);
    });
    // This pattern is added onto black at full weight, so it becomes the destination, and many
    // source and destination pairs meet in one draw.
    auto dest = makeTexture(64, 64, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 4);
        p[1] = uint8_t(y * 4);
        p[2] = uint8_t((x + y) * 2);
    });
    clearWindow(0, 0, 0);
    overlayAdditive(1.0f, 640, 480, *dest);
    overlayInvertFrame(1.0f, 640, 480, *tex);
    const std::vector<uint8_t> band = gl.readPixels(0, 104, 640, 272);
    int highest = 0;
    for (size_t i = 0; i < band.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            highest = std::max(highest, int(band[i + ch]));
    // Each term s(1-s) peaks at 0.25 when s is 0.5, so the sum is at most 0.5, which is 127.5 and
    // may round to 128.
    EXPECT_LE(highest, 128);
    EXPECT_GE(highest, 100); // the blend did add something
}

TEST_F(OverlaysTest, BlitSqueezesTheWholeTextureIntoTheViewport)
{
    TROX_REQUIRE_GL(gl);
    // 512x256: left half red, right half blue; top row green.
    auto tex = makeTexture(512, 256, [](int x, int y, uint8_t* p) {
        p[0] = x < 256 ? 255 : 0;
        p[1] = y >= 248 ? 255 : 0;
        p[2] = x < 256 ? 0 : 255;
    });
    clearWindow(0, 0, 0);
    // Both are switched on beforehand so that the checks after the blit prove it turns them off.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    blitTexture(256, 256, *tex);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // One column more than the viewport is read, so that column 256 can show nothing was drawn
    // outside. Two texels fall on each pixel across, which puts the colour edge at texel 256
    // between columns 127 and 128.
    const std::vector<uint8_t> px = gl.readPixels(0, 0, 257, 256);
    EXPECT_EQ(pixelAt(px, 257, 10, 10)[0], 255);
    EXPECT_EQ(pixelAt(px, 257, 127, 10)[0], 255);
    EXPECT_EQ(pixelAt(px, 257, 128, 10)[2], 255);
    EXPECT_EQ(pixelAt(px, 257, 255, 10)[2], 255);
    EXPECT_EQ(pixelAt(px, 257, 256, 10)[2], 0); // outside the viewport
    EXPECT_EQ(pixelAt(px, 257, 10, 255)[1], 255); // texture top at the top
    EXPECT_EQ(pixelAt(px, 257, 10, 0)[1], 0);
}
