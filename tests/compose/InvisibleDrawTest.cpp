// Which additive draws may be skipped or summed unweighted: only those whose pixels
// come out as the weighted blend gives them.
#include "render/AdditiveDraws.h"
#include "compose/Overlays.h"

#include "tests/compose/ComposeTestSupport.h"
#include "tests/support/HeadlessGl.h"

#include <gtest/gtest.h>

namespace {

// Checks two shortcuts for additive drawing against real draws on the shared headless context. One
// test asks whether a draw may be skipped and then draws it anyway to see whether a pixel changes.
// The other draws each case with and without the unweighted blend and demands equal bytes. Both
// set the GL state before consulting the shortcut, because the answer depends on that state as
// well as on the arguments, and they put back blending and related state at the end for later
// users of the context.
struct InvisibleDrawTest : ::testing::Test {
    HeadlessGl& gl = sharedGl();
};

// Like makeTexture but with four bytes a texel, hence the depth of 32. The array is handed to the
// Texture and not freed here.
std::unique_ptr<Texture> makeRgba(int width, int height, uint8_t r = 180, uint8_t g = 90, uint8_t b = 30,
                                  uint8_t a = 255)
{
    auto* pixels = new uint8_t[size_t(width) * size_t(height) * 4];
    for (int k = 0; k < width * height; ++k) {
        pixels[4 * k] = r;
        pixels[4 * k + 1] = g;
        pixels[4 * k + 2] = b;
        pixels[4 * k + 3] = a;
    }
    return std::make_unique<Texture>(pixels, width, height, 32, 1);
}

// Covers the window using whatever blend, colour and texture state is current. The corners are in
// pixels, so loadScreenOrtho must have run first.
void fullScreenQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(640, 0);
    glTexCoord2f(1, 1);
    glVertex2f(640, 480);
    glTexCoord2f(0, 1);
    glVertex2f(0, 480);
    glEnd();
}

} // namespace

TEST_F(InvisibleDrawTest, SkippedOnlyWhenTheRealDrawChangesNoPixel)
{
    TROX_REQUIRE_GL(gl);
    auto rgb = makeUniform(8, 8, 200, 100, 40);
    auto rgba = makeRgba(8, 8);
    struct Case {
        const char* name;
        float alpha;
        // Picks the texture with its own alpha of 255. Under replace that alpha displaces the
        // colour's, so the draw shows even at colour alpha 0.
        bool rgbaTexture;
        GLenum envMode;
        GLenum source, destination;
        bool blend;
        bool depthWrites;
        bool invisible;
    };
    // The first five may be skipped; the others each break one condition. Alpha 0.0009 is 0.23 of
    // a step in 255, while 0.01 adds 2 to a red of 200.
    const Case cases[] = {
        {"replace, no texture alpha", 0.0f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, true, false, true},
        {"modulate", 0.0f, false, GL_MODULATE, GL_SRC_ALPHA, GL_ONE, true, false, true},
        {"modulate with texture alpha", 0.0f, true, GL_MODULATE, GL_SRC_ALPHA, GL_ONE, true, false, true},
        {"below a quarter of a colour step", 0.0009f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, true, false, true},
        {"negative, clamped to 0", -0.5f, false, GL_MODULATE, GL_SRC_ALPHA, GL_ONE, true, false, true},
        {"some alpha", 0.01f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, true, false, false},
        {"replace takes the texture's alpha", 0.0f, true, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, true, false, false},
        {"source not weighted", 0.0f, false, GL_REPLACE, GL_ONE, GL_ONE, true, false, false},
        {"destination dropped", 0.0f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ZERO, true, false, false},
        {"no blending", 0.0f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, false, false, false},
        {"depth written", 0.0f, false, GL_REPLACE, GL_SRC_ALPHA, GL_ONE, true, true, false},
    };
    for (const Case& c : cases) {
        // Not black, so that a blend which drops the destination visibly darkens the window.
        clearWindow(0.1f, 0.3f, 0.5f);
        loadScreenOrtho(640, 480);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(c.depthWrites ? GL_TRUE : GL_FALSE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(c.envMode));
        if (c.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFunc(c.source, c.destination);
        glColor4f(1, 1, 1, c.alpha);
        Texture& texture = c.rgbaTexture ? *rgba : *rgb;
        texture.bind();
        // Only the alpha and texture are passed, yet cases that share both expect different
        // answers, so the blend, environment mode and depth mask must already be set.
        EXPECT_EQ(invisibleAdditive(c.alpha, texture), c.invisible) << c.name;
        const std::vector<uint8_t> before = gl.readPixels(0, 0, 640, 480);
        fullScreenQuad();
        if (c.invisible) {
            EXPECT_EQ(gl.readPixels(0, 0, 640, 480), before) << c.name;
        } else if (!c.depthWrites) {
            // The depth-writing case is left out: it may not be skipped, but at alpha 0 its
            // colours stay the same.
            EXPECT_NE(gl.readPixels(0, 0, 640, 480), before) << c.name;
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

TEST_F(InvisibleDrawTest, PlainSumOnlyWhereTheFragmentAlphaIsExactlyOne)
{
    TROX_REQUIRE_GL(gl);
    auto rgb = makeUniform(8, 8, 200, 100, 40);
    // Alpha 128 is about half, so dropping the weight would turn a red of 100 into 200 and could
    // not go unnoticed.
    auto halfAlpha = makeRgba(8, 8, 200, 100, 40, 128);
    struct Case {
        const char* name;
        float alpha;
        Texture* texture;
        GLenum envMode;
        // When false, texturing is off for the draw, so the bound texture's alpha of 128 never
        // reaches the fragment and the plain sum holds.
        bool textured;
        bool plain;
    };
    const Case cases[] = {
        {"modulate, no texture alpha", 1.0f, rgb.get(), GL_MODULATE, true, true},
        {"replace, no texture alpha", 1.0f, rgb.get(), GL_REPLACE, true, true},
        {"untextured", 1.0f, halfAlpha.get(), GL_MODULATE, false, true},
        {"modulate with texture alpha 128", 1.0f, halfAlpha.get(), GL_MODULATE, true, false},
        {"replace takes the texture's alpha", 1.0f, halfAlpha.get(), GL_REPLACE, true, false},
        {"colour alpha below 1", 0.5f, rgb.get(), GL_MODULATE, true, false},
    };
    // Returns the source factor in force during the draw, which tells which blend was chosen even
    // where the pixels agree.
    auto draw = [](const Case& c, bool allowPlain) {
        clearWindow(0, 0, 0);
        loadScreenOrtho(640, 480);
        glDisable(GL_DEPTH_TEST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(c.envMode));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1, 1, 1, c.alpha);
        c.texture->bind();
        if (!c.textured)
            glDisable(GL_TEXTURE_2D);
        GLint source = 0;
        // A frame that takes no shortcut keeps the weighted blend even where it may not matter.
        FramePaths paths;
        paths.plainFullWeight = allowPlain;
        // Built after all other state is set and alive until the lambda returns, so the query and
        // the quad both fall within its scope.
        PlainAdditiveBlend blend(paths, c.alpha, *c.texture);
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        fullScreenQuad();
        return source;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GL_SRC_ALPHA, draw(c, false));
        // Read before the second draw, which clears the window.
        const std::vector<uint8_t> weighted = sharedGl().readPixels(0, 0, 640, 480);
        EXPECT_EQ(c.plain ? GL_ONE : GL_SRC_ALPHA, draw(c, true));
        const std::vector<uint8_t> drawn = sharedGl().readPixels(0, 0, 640, 480);
        ASSERT_EQ(weighted.size(), drawn.size());
        // Compares one pixel's colour first, so that a failure prints three readable numbers.
        EXPECT_EQ((std::vector<uint8_t>(weighted.begin(), weighted.begin() + 3)),
                  (std::vector<uint8_t>(drawn.begin(), drawn.begin() + 3)));
        // Wrapped in a plain truth test because EXPECT_EQ would try to print two vectors of
        // 1228800 bytes.
        EXPECT_TRUE(weighted == drawn);
        GLint after = 0;
        // By now the blend object inside draw has been destroyed, so this reads what it left
        // behind.
        glGetIntegerv(GL_BLEND_SRC_RGB, &after);
        EXPECT_EQ(GL_SRC_ALPHA, after) << "the blend is put back";
    }
    // The context outlives this test, so blending and the environment mode are reset for the next
    // one.
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
