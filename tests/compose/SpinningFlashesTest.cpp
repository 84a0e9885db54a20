// The turned quad of the flashes: upright, turned clockwise on screen, stretched, added.
#include "compose/SpinningFlashes.h"

#include "compose/FlashRhythm.h"
#include "compose/ScreenSetup.h"

#include "tests/compose/ComposeTestSupport.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

TEST(SpinQuad, TurnsClockwiseOnScreenAndAdds)
{
    HeadlessGl& gl = sharedGl();
    TROX_REQUIRE_GL(gl);
    // The picture's upper half (texture rows t >= 0.5) red, the lower half blue.
    auto tex = makeTexture(64, 64, [](int, int y, uint8_t* p) {
        p[0] = y >= 32 ? 200 : 0;
        p[1] = 0;
        p[2] = y >= 32 ? 0 : 200;
    });
    struct Case {
        float angle;
        int redX, redY;  // a point that turns red (GL window coordinates, y up)
        int blueX, blueY;
    };
    const Case cases[] = {
        {0.0f, 128, 200, 128, 56},   // upright: red at the top
        {90.0f, 200, 128, 56, 128},  // a quarter turn clockwise: the top goes right
        {180.0f, 128, 56, 128, 200},
        {-90.0f, 56, 128, 200, 128},
    };
    for (const Case& c : cases) {
        clearWindow(0.0f, 0.0f, 0.0f);
        drawSpinQuad(1.0f, c.angle, 1.0f, 1.0f, 256, 256, *tex);
        EXPECT_EQ(gl.readPixels(c.redX, c.redY, 1, 1)[0], 200) << c.angle;
        EXPECT_EQ(gl.readPixels(c.blueX, c.blueY, 1, 1)[2], 200) << c.angle;
    }
    // Additive with alpha: half of the texel over grey 0.2.
    clearWindow(0.2f, 0.2f, 0.2f);
    drawSpinQuad(0.5f, 0.0f, 4.0f, 4.0f, 256, 256, *tex);
    EXPECT_NEAR(gl.readPixels(128, 250, 1, 1)[0], 51 + 100, 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

namespace {

// A detailed, filtered picture, so that sampled texels fall between texel values.
std::unique_ptr<Texture> firePicture()
{
    auto texture = makeTexture(64, 64, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t((x * 37 + y * 11) % 256);
        p[1] = uint8_t(((x ^ y) * 5) % 256);
        p[2] = uint8_t(40 + (x * y) % 200);
    });
    texture->linear = true;
    texture->mipmapped = true;
    texture->applyParameters();
    return texture;
}

// A 512x256 pass holding a ramp, so that some sums clamp and others do not.
void rampPass()
{
    clearWindow(0.0f, 0.0f, 0.0f);
    glViewport(0, 0, 512, 256);
    loadScreenOrtho(512, 256);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.1f, 0.3f, 0.0f);
    glVertex2f(0, 0);
    glColor4f(0.9f, 0.1f, 0.3f, 0.0f);
    glVertex2f(512, 0);
    glColor4f(0.9f, 0.6f, 0.0f, 0.0f);
    glVertex2f(512, 256);
    glColor4f(0.0f, 0.6f, 0.0f, 0.0f);
    glVertex2f(0, 256);
    glEnd();
}

// The state the flashes leave for the rest of the frame.
struct FlashState {
    GLint viewport[4], blend[4], texture, program, depthMask, active;
    GLboolean depthTest, blending, cull, texturing;
    GLfloat colour[4], texCoord[4], modelview[16], projection[16];

    static FlashState read()
    {
        FlashState s{};
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        for (int i = 0; i < 4; ++i)
            glGetIntegerv(GLenum(i == 0 ? GL_BLEND_SRC_RGB : i == 1 ? GL_BLEND_DST_RGB
                                 : i == 2 ? GL_BLEND_SRC_ALPHA : GL_BLEND_DST_ALPHA),
                          &s.blend[i]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_DEPTH_WRITEMASK, &s.depthMask);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.blending = glIsEnabled(GL_BLEND);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.texturing = glIsEnabled(GL_TEXTURE_2D);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texCoord);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        return s;
    }
};

struct Flashed {
    std::vector<uint8_t> pixels;
    FlashState state;
};

Flashed flashed(const FlashRhythm& rhythm, Texture& fire, bool summed, bool fog = false)
{
    rampPass();
    // Whatever the scenes left: a colour and a blend the flashes must replace.
    glColor4f(0.3f, 0.2f, 0.1f, 0.9f);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    if (fog)
        glEnable(GL_FOG);
    if (summed)
        drawSummedFlashes(rhythm, 512, 256, fire);
    else
        drawFlashes(rhythm, 512, 256, fire);
    Flashed f{sharedGl().readPixels(0, 0, 512, 256), FlashState::read()};
    glDisable(GL_FOG);
    return f;
}

} // namespace

// Summed in one pass, the flashes differ from the quads drawn one by one only where a
// texel is sampled a hair apart, and leave the same state behind.
TEST(SummedFlashes, AreTheQuadsOneByOneWithinTheRounding)
{
    TROX_REQUIRE_GL(sharedGl());
    TROX_REQUIRE_SUM(sharedSums().flashes);
    auto fire = firePicture();
    struct Case {
        float beat, strength;
        int entries; // table entries that fire
    } cases[] = {
        {128.25f, 0.047f, 19}, // the cycle's first half-beat of the weak table
        {128.45f, 0.3f, 19},   // the same, far brighter: most sums clamp
        {160.49f, 0.047f, 1},  // the first beat of the strong table
        {200.3f, 0.47f, 1},
        {330.45f, 0.0166f, 1}, // faint: single steps of weight
        {144.3f, 0.047f, 1},  // the weak table past its first half-beat
    };
    for (const Case& c : cases) {
        const FlashRhythm rhythm = flashRhythm(c.beat, c.strength);
        ASSERT_EQ(rhythm.count, c.entries) << c.beat;
        const Flashed literal = flashed(rhythm, *fire, false);
        const Flashed summed = flashed(rhythm, *fire, true);
        const ColourDifference d = colourDifference(literal.pixels, summed.pixels);
        EXPECT_LE(d.largest, 4) << c.beat;
        EXPECT_LE(d.mean, 0.25) << c.beat;
        EXPECT_EQ(std::memcmp(&literal.state, &summed.state, sizeof(FlashState)), 0) << c.beat;
        EXPECT_NE(literal.pixels, flashed(FlashRhythm{}, *fire, false).pixels) << c.beat << ": nothing was drawn";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Where the sum could differ by more than the rounding (here fog, which the shaded pass
// leaves out), the quads are drawn one by one.
TEST(SummedFlashes, FallBackToTheQuadsUnderFog)
{
    TROX_REQUIRE_GL(sharedGl());
    auto fire = firePicture();
    const FlashRhythm rhythm = flashRhythm(128.25f, 0.047f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, -2.0f);
    glFogf(GL_FOG_END, 2.0f);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    glFogfv(GL_FOG_COLOR, grey);
    EXPECT_EQ(flashed(rhythm, *fire, true, true).pixels, flashed(rhythm, *fire, false, true).pixels);
}
