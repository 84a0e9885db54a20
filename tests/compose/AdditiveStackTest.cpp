// Additive overlays summed in multitextured passes against the same overlays drawn one by one.
#include "compose/AdditiveStack.h"
#include "compose/GridDistortions.h"
#include "compose/Overlays.h"
#include "tests/compose/ComposeTestSupport.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Detail in every channel, so that filtering lands between texel values.
std::unique_ptr<Texture> detailed(int size, int filterLevel, bool repeat)
{
    auto texture = makeTexture(size, size, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t((x * 37 + y * 11) % 256);
        p[1] = uint8_t(((x ^ y) * 5) % 256);
        p[2] = uint8_t((x * y) % 256);
    });
    texture->linear = filterLevel > 1;
    texture->mipmapped = filterLevel >= 3;
    texture->setRepeat(repeat);
    texture->applyParameters();
    return texture;
}

std::vector<uint8_t> band()
{
    return sharedGl().readPixels(0, 104, 640, 272);
}

void drawOneByOne(const std::vector<StackedTexture>& layers)
{
    for (const StackedTexture& l : layers) {
        if (l.wave)
            overlayWave(l.alpha, l.waveT, l.waveS, l.phase, 640, 480, *l.texture);
        else
            overlayAdditive(l.alpha, 640, 480, *l.texture);
    }
}

struct Drawn {
    std::vector<uint8_t> oneByOne, stacked;
};

Drawn drawBoth(const std::vector<StackedTexture>& layers, const StackSupport& support)
{
    Drawn d;
    clearWindow(0, 0, 0);
    drawOneByOne(layers);
    d.oneByOne = band();
    clearWindow(0, 0, 0);
    drawAdditiveStack(layers.data(), int(layers.size()), support, 640, 480, fixedFrameGeometry(640, 480));
    d.stacked = band();
    return d;
}

// A uniform picture filtered linearly, so that a clamped one blends half its colour
// with the black border just outside.
std::unique_ptr<Texture> smoothUniform(int size, uint8_t r, uint8_t g, uint8_t b, bool repeat)
{
    auto texture = makeUniform(size, size, r, g, b);
    texture->linear = true;
    texture->setRepeat(repeat);
    texture->applyParameters();
    return texture;
}

struct Textures {
    std::unique_ptr<Texture> small = detailed(4, 2, false);   // a reduction: clamped, magnified far
    std::unique_ptr<Texture> target = detailed(64, 2, false);
    std::unique_ptr<Texture> picture = detailed(256, 3, true); // mipmapped, repeating
    std::unique_ptr<Texture> bright = makeUniform(16, 16, 200, 150, 90);
    std::unique_ptr<Texture> odd = smoothUniform(8, 201, 77, 13, false); // its border blend: 100.5, 38.5, 6.5
    std::unique_ptr<Texture> grey = smoothUniform(8, 197, 197, 197, true);
};

StackedTexture quad(Texture& t, float alpha)
{
    return {&t, alpha, false, 0.0f, 0.0f, 0.0f};
}

StackedTexture wave(Texture& t, float alpha, float phase)
{
    return {&t, alpha, true, 1.5f, 50.0f, phase};
}

} // namespace

// The shader rounds each term as its blended pass does, to the same byte: the texel
// to a step with halves to even, then the blend's 8-bit product with the alpha's step.
TEST(AdditiveStack, ShaderSumIsTheBlendedPasses)
{
    TROX_REQUIRE_GL(sharedGl());
    TROX_REQUIRE_SUM(sharedSums().stack);
    const StackSupport support = additiveStackSupport();
    Textures t;
    struct Case {
        const char* name;
        std::vector<StackedTexture> layers;
    } cases[] = {
        {"weighted quads, one on a half step", {quad(*t.target, 0.29f), quad(*t.small, 0.3f)}},
        {"more quads than units, mixed weights",
         {quad(*t.small, 1.0f), quad(*t.small, 0.5f), quad(*t.target, 0.173f), quad(*t.target, 0.0866f),
          quad(*t.picture, 0.95f), quad(*t.picture, 0.95f), quad(*t.small, 0.31f), quad(*t.target, 1.0f),
          quad(*t.picture, 0.05f), quad(*t.small, 0.75f)}},
        // 197 at 244/255 is 188.502 steps, yet the blend gives 188.
        {"a product below the nearest step", {quad(*t.grey, 244.0f / 255.0f), quad(*t.grey, 0.25f)}},
        {"waves over a repeating picture", {wave(*t.picture, 0.25f, 1.0f), wave(*t.picture, 0.0625f, 7.0f)}},
        {"one texture at more alphas than a unit takes",
         {quad(*t.target, 0.05f), quad(*t.target, 0.1f), quad(*t.target, 0.15f), quad(*t.small, 0.2f),
          quad(*t.target, 0.07f), quad(*t.target, 0.12f), quad(*t.target, 0.5f / 255.0f)}},
        {"waves far into a clamped border, one of them twice",
         {wave(*t.odd, 1.0f, 2.0f), wave(*t.odd, 0.5f, 4.0f), wave(*t.small, 1.0f, 1.0f),
          wave(*t.target, 0.8f, 3.0f), wave(*t.odd, 0.25f, 2.0f)}},
        {"past white", {quad(*t.bright, 1.0f), quad(*t.bright, 0.8f), quad(*t.bright, 0.6f)}},
    };
    // As many textures to a pass as the driver allows, and few, so that the cases
    // are cut into several passes; the waves on the grid.
    const StackSupport onTheGrid[] = {{StackPath::shader, support.units}, {StackPath::shader, 3}};
    for (const StackSupport& passes : onTheGrid)
        for (const Case& c : cases) {
            const Drawn d = drawBoth(c.layers, passes);
            EXPECT_EQ(colourDifference(d.oneByOne, d.stacked).largest, 0) << c.name << ", " << passes.units << " a pass";
        }
}

// Waves over one quad take their coordinates from looked-up offsets, equal to the
// grid's but for the last bits: now and then a texel lands on the other side of a
// half step. Mipmapped pictures keep the grid, and with it their level of detail.
TEST(AdditiveStack, WavesOverOneQuadDifferFromTheGridOnlyByRounding)
{
    TROX_REQUIRE_GL(sharedGl());
    TROX_REQUIRE_SUM(sharedSums().stack);
    const StackSupport support = additiveStackSupport();
    if (!support.waveOffsets)
        GTEST_SKIP() << "no float textures for the wave offsets on this driver";
    Textures t;
    auto bent = [](Texture& texture, float alpha, float waveT, float waveS, float phase) {
        return StackedTexture{&texture, alpha, true, waveT, waveS, phase};
    };
    struct Case {
        const char* name;
        std::vector<StackedTexture> layers;
    } cases[] = {
        {"waves far into a clamped border, one of them twice",
         {wave(*t.odd, 1.0f, 2.0f), wave(*t.odd, 0.5f, 4.0f), wave(*t.small, 1.0f, 1.0f),
          wave(*t.target, 0.8f, 3.0f), wave(*t.odd, 0.25f, 2.0f)}},
        {"rows and columns bent hard, more waves than a pass takes",
         {bent(*t.target, 0.5f, 0.02f, 80.0f, 11.0f), bent(*t.target, 0.5f, 80.0f, 0.02f, 21.0f),
          bent(*t.target, 0.5f, 0.02f, 80.0f, 71.0f), bent(*t.target, 0.5f, 80.0f, 0.02f, 51.0f),
          bent(*t.small, 0.9f, 2.0f, 50.0f, 91.0f), bent(*t.small, 0.9f, 2.0f, 50.0f, 17.0f),
          bent(*t.target, 0.3f, 1.0f, 50.0f, 5.0f), bent(*t.target, 0.3f, 1.0f, 50.0f, 6.0f),
          bent(*t.odd, 0.7f, 1.5f, 50.0f, 8.0f), bent(*t.target, 0.2f, 0.5f, 50.0f, 9.0f)}},
        {"a mipmapped picture among them", {wave(*t.picture, 0.25f, 1.0f), wave(*t.target, 0.5f, 2.0f)}},
    };
    for (const Case& c : cases) {
        const Drawn d = drawBoth(c.layers, support);
        const ColourDifference diff = colourDifference(d.oneByOne, d.stacked);
        EXPECT_LE(diff.largest, 2) << c.name;
        EXPECT_LE(diff.mean, 0.01) << c.name;

    }
    const Drawn mipmapped = drawBoth({wave(*t.picture, 0.25f, 1.0f), wave(*t.picture, 0.0625f, 7.0f)}, support);
    EXPECT_EQ(colourDifference(mipmapped.oneByOne, mipmapped.stacked).largest, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The scenes after the overlays rely on unit 0 replacing and on unit 1's combiner as
// the reflective material left it.
TEST(AdditiveStack, TextureUnitsComeBackAsTheyWere)
{
    TROX_REQUIRE_GL(sharedGl());
    const StackSupport support = additiveStackSupport();
    if (support.path == StackPath::none)
        GTEST_SKIP() << "no shader path on this driver";
    Textures t;
    clearWindow(0, 0, 0);
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD_SIGNED);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    const std::vector<StackedTexture> layers(5, quad(*t.target, 1.0f));
    drawAdditiveStack(layers.data(), int(layers.size()), support, 640, 480, fixedFrameGeometry(640, 480));

    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_REPLACE);
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
    EXPECT_EQ(value, GL_ADD_SIGNED);
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
