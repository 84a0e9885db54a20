// Mirror tiles and wave overlays on a real headless context.
#include "compose/GridDistortions.h"

#include "compose/Overlays.h"
#include "tests/compose/ComposeTestSupport.h"
#include "tests/support/HeadlessGl.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct GridTest : ::testing::Test {
    HeadlessGl& gl = sharedGl();
};

// Neighbouring texels differ by at most 1, so a texel picked one over by rounding shows as 1.
std::unique_ptr<Texture> gradient(int w, int h)
{
    return makeTexture(w, h, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = uint8_t((x + 255 - y) / 2);
    });
}

} // namespace

TEST_F(GridTest, MirrorTilesOfAUniformColourReproduceIt)
{
    TROX_REQUIRE_GL(gl);
    auto tex = makeUniform(1024, 512, 200, 100, 37);
    clearWindow(0, 0, 0);
    drawMirrorTiles(640, 480, *tex);
    const std::vector<uint8_t> all = gl.readPixels(0, 0, 640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; x += 7) {
            const uint8_t* p = pixelAt(all, 640, x, y);
            const bool band = y >= 104 && y < 376;
            ASSERT_EQ(p[0], band ? 200 : 0) << x << "," << y;
            ASSERT_EQ(p[1], band ? 100 : 0) << x << "," << y;
            ASSERT_EQ(p[2], band ? 37 : 0) << x << "," << y;
        }
}

TEST_F(GridTest, MirrorTilesTurnEachTileUpsideDownButKeepTheBand)
{
    TROX_REQUIRE_GL(gl);
    // Red rises with the band copy's row: bright at the top of the band.
    auto tex = makeTexture(1024, 512, [](int, int y, uint8_t* p) {
        p[0] = uint8_t(y < 272 ? y * 255 / 271 : 0);
        p[1] = p[2] = 0;
    });
    clearWindow(0, 0, 0);
    drawMirrorTiles(640, 480, *tex);
    const std::vector<uint8_t> band = gl.readPixels(0, 104, 640, 272);
    auto red = [&](int yFromTop) { return int(pixelAt(band, 640, 330, 271 - yFromTop)[0]); };
    for (int j : {0, 10, 31}) {
        const int top = int(8.5 * j) + 1, bottom = int(8.5 * (j + 1)) - 1;
        EXPECT_LT(red(top), red(bottom)) << "tile row " << j;
    }
    EXPECT_GT(red(4), red(267)); // across the grid the band stays upright
}

TEST_F(GridTest, WaveWithoutWavesMatchesTheAdditiveOverlay)
{
    TROX_REQUIRE_GL(gl);
    auto tex = gradient(256, 256);
    clearWindowToStoredBytes(0.1f, 0.1f, 0.1f);
    overlayAdditive(0.7f, 640, 480, *tex);
    const std::vector<uint8_t> single = gl.readPixels(0, 0, 640, 480);
    clearWindowToStoredBytes(0.1f, 0.1f, 0.1f);
    overlayWave(0.7f, 0.0f, 0.0f, 1.234f, 640, 480, *tex);
    const std::vector<uint8_t> grid = gl.readPixels(0, 0, 640, 480);
    int different = 0;
    for (size_t i = 0; i < single.size(); ++i) {
        ASSERT_LE(std::abs(int(single[i]) - int(grid[i])), 2) << i;
        different += single[i] != grid[i];
    }
    EXPECT_LT(different, int(single.size() / 100));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GridTest, WaveShiftsRowsByTheSineOfTheirRowEdge)
{
    TROX_REQUIRE_GL(gl);
    // Texture columns: left half black, right half white; waveS moves them along s.
    auto tex = makeTexture(64, 64, [](int x, int, uint8_t* p) { p[0] = p[1] = p[2] = x < 32 ? 0 : 255; });
    clearWindow(0, 0, 0);
    overlayWave(1.0f, 0.0f, 10.0f, 0.0f, 640, 480, *tex); // s offset 0.2 sin(1.7 m)
    const std::vector<uint8_t> band = gl.readPixels(0, 104, 640, 272);
    // Row edge m = 0 (bottom of the band): no shift, the edge at x = 320.
    EXPECT_EQ(pixelAt(band, 640, 310, 0)[0], 0);
    EXPECT_EQ(pixelAt(band, 640, 330, 0)[0], 255);
    // Row edge m = 1 (8.5 pixels up): s + 0.2 sin(1.7) ~ s + 0.198, the edge moves left to x ~ 193.
    EXPECT_EQ(pixelAt(band, 640, 180, 8)[0], 0);
    EXPECT_EQ(pixelAt(band, 640, 210, 8)[0], 255);
}

namespace {

// The wave grid sent vertex by vertex, straight from its formulas.
void immediateWave(float alpha, float waveT, float waveS, float phase, Texture& tex)
{
    overlayWave(0.0f, 0.0f, 0.0f, 0.0f, 640, 480, tex); // the same state, nothing visible
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    for (int m = 32; m >= 1; --m)
        for (int c = 0; c < 32; ++c) {
            const int corners[4][2] = {{c, m}, {c + 1, m}, {c + 1, m - 1}, {c, m - 1}};
            for (const auto& v : corners) {
                glTexCoord2f(float(v[0] / 32.0 + 0.02 * waveS * std::sin(1.7 * v[1] + phase)),
                             float(v[1] / 32.0 + 0.02 * waveT * std::sin(1.1 * v[0] + phase)));
                glVertex2f(float(v[0] * 640 / 32.0), float((32 - v[1]) * 480 / 32.0));
            }
        }
    glEnd();
}

} // namespace

TEST_F(GridTest, WaveGridIsPixelForPixelTheVertexByVertexGrid)
{
    TROX_REQUIRE_GL(gl);
    auto tex = makeTexture(256, 256, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 7 + y);
        p[1] = uint8_t((x ^ y) * 3);
        p[2] = uint8_t(y * 5);
    });
    struct Case {
        float alpha, waveT, waveS, phase;
    };
    const Case cases[] = {{0.5f, 1.5f, 50.0f, 0.3f}, {1.0f, 80.0f, 0.02f, 1234.5f}, {0.25f, 0.02f, 80.0f, -17.0f}};
    for (const Case& c : cases) {
        clearWindowToStoredBytes(0.1f, 0.1f, 0.1f);
        overlayWave(c.alpha, c.waveT, c.waveS, c.phase, 640, 480, *tex);
        const std::vector<uint8_t> drawn = gl.readPixels(0, 0, 640, 480);
        clearWindowToStoredBytes(0.1f, 0.1f, 0.1f);
        immediateWave(c.alpha, c.waveT, c.waveS, c.phase, *tex);
        EXPECT_EQ(drawn, gl.readPixels(0, 0, 640, 480)) << "phase " << c.phase;
    }
}
