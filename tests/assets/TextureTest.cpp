// Textures on a real GL context: what each constructor defines, parameter
// application, copies from the framebuffer and wrap changes.
#include "assets/Texture.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/HeadlessGl.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Creates textures on the shared headless context and compares their fields with the state GL
// reports. The small readers select a texture through plain glBindTexture, not through the class's
// own bind, which also switches GL_TEXTURE_2D on or off. Enable flags and pixel-store settings
// belong to the context and outlive a test, so tests set the ones they depend on beforehand. Each
// test runs the TROX_REQUIRE_GL check before its first GL call.
GLint parameter(const Texture& texture, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A level that was never defined reports width 0, which is how the tests tell that no mipmap
// exists.
GLint levelWidth(const Texture& texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    return value;
}

// Reads four bytes per pixel whatever the texture's format, so pixel (x, y) starts at (y * width +
// x) * 4. Row 0 is the bottom row for an image copied from the framebuffer.
std::vector<uint8_t> levelZeroRgba(const Texture& texture)
{
    std::vector<uint8_t> rgba(size_t(texture.width) * size_t(texture.height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // Rules out row padding: with a pack alignment of 8, an odd width would make GL write past the
    // end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The array comes from new[] and is handed straight to a Texture constructor; the tests do not
// delete it themselves.
uint8_t* newPixels(int width, int height, int bytesPerPixel, uint8_t value)
{
    size_t n = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    uint8_t* pixels = new uint8_t[n];
    std::fill(pixels, pixels + n, value);
    return pixels;
}

class TextureTest : public ::testing::Test {
protected:
    HeadlessGl& gl = sharedGl();
};

} // namespace

TEST_F(TextureTest, RenderTargetStartsBlackRepeatingLinearAndLeavesTexturingOff)
{
    TROX_REQUIRE_GL(gl);
    // Switched on first, so that finding it off afterwards proves the constructor changed it.
    glEnable(GL_TEXTURE_2D);
    Texture target(64, 32);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the first upload's bind ran before uploaded was set";
    EXPECT_TRUE(target.uploaded);
    EXPECT_EQ(GLenum(GL_RGBA), target.format);
    EXPECT_EQ(GLenum(GL_RGB), target.internalFormat);
    EXPECT_TRUE(target.linear && target.repeat && !target.mipmapped);
    EXPECT_EQ(GL_REPEAT, parameter(target, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_REPEAT, parameter(target, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_LINEAR, parameter(target, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, parameter(target, GL_TEXTURE_MAG_FILTER));
    std::vector<uint8_t> rgba = levelZeroRgba(target);
    // Alpha is left out because the internal format is GL_RGB and stores none. The OR is zero only
    // when all three channels are.
    for (size_t i = 0; i < rgba.size(); i += 4)
        ASSERT_EQ(0, rgba[i] | rgba[i + 1] | rgba[i + 2]) << "pixel " << i / 4;
    // 4 is GL's initial unpack alignment, so the constructor must leave that setting as it found
    // it.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(4, alignment);
}

TEST_F(TextureTest, ImageTextureFormatAndFilteringFollowBitsAndFilterLevel)
{
    TROX_REQUIRE_GL(gl);
    struct Case {
        int bitsPerPixel, filterLevel;
        GLenum format;
        GLint minFilter, magFilter;
        bool mipmapped;
    };
    // Level 1 means nearest, 2 linear, and 3 or 4 linear with mipmaps. Only 32 bits selects
    // GL_RGBA; the 16 and 8 bit rows expect GL_RGB and are given three bytes per pixel like the 24
    // bit ones.
    const Case cases[] = {
        {24, 1, GL_RGB, GL_NEAREST, GL_NEAREST, false},
        {24, 2, GL_RGB, GL_LINEAR, GL_LINEAR, false},
        {24, 3, GL_RGB, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
        {16, 3, GL_RGB, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
        {8, 4, GL_RGB, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
        {32, 2, GL_RGBA, GL_LINEAR, GL_LINEAR, false},
        {32, 3, GL_RGBA, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, filter level " << c.filterLevel);
        int bytes = c.format == GL_RGBA ? 4 : 3;
        Texture texture(newPixels(16, 8, bytes, 200), 16, 8, c.bitsPerPixel, c.filterLevel);
        EXPECT_EQ(c.format, texture.format);
        EXPECT_EQ(c.format, texture.internalFormat);
        EXPECT_EQ(c.mipmapped, texture.mipmapped);
        EXPECT_EQ(c.minFilter, parameter(texture, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(c.magFilter, parameter(texture, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(GL_REPEAT, parameter(texture, GL_TEXTURE_WRAP_S));
        // Halving the 16 pixel base gives 8 for level 1; without mipmaps the level is undefined
        // and reads 0.
        EXPECT_EQ(c.mipmapped ? 8 : 0, levelWidth(texture, 1)) << "mipmap level 1";
        EXPECT_EQ(200, levelZeroRgba(texture)[0]);
    }
}

TEST_F(TextureTest, BindEnablesTexturingOnlyForAnUploadedTexture)
{
    TROX_REQUIRE_GL(gl);
    Texture target(8, 8);
    target.bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLint(target.glName), bound);

    // Texturing is still on from the bind above, so the second bind has to switch it off actively,
    // not merely leave it alone.
    target.uploaded = false;
    target.bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureTest, CopyTakesTheLowerLeftOfTheFramebufferAndEndsMipmapping)
{
    TROX_REQUIRE_GL(gl);
    // Filter level 3 gives this texture mipmaps, so the copy has something to end; its black
    // pixels differ from both colours drawn below.
    Texture picture(newPixels(64, 64, 3, 0), 64, 64, 24, 3);
    Texture target(32, 32);
    target.setRepeat(false);
    glViewport(0, 0, 640, 480);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor box confines the second clear to the lower left 16 by 16 pixels: blue there, red
    // everywhere else. It is disabled again because it would also confine later clears on the
    // shared context.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    picture.copyFromFramebuffer();
    target.copyFromFramebuffer();

    EXPECT_FALSE(picture.mipmapped);
    EXPECT_EQ(GL_LINEAR, parameter(picture, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_CLAMP, parameter(target, GL_TEXTURE_WRAP_S)) << "a copy into a plain target re-applies nothing";
    std::vector<uint8_t> copied = levelZeroRgba(picture);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), std::vector<uint8_t>(copied.begin(), copied.begin() + 3));
    // The last pixel of the 64 by 64 image, at byte (63 * 64 + 63) * 4 = 16380. It comes from
    // framebuffer position (63, 63), outside the blue square, so red here and blue at the first
    // pixel show that the copy starts at the lower left and is not flipped.
    size_t topRight = (size_t(63) * 64 + 63) * 4;
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}),
              std::vector<uint8_t>(copied.begin() + long(topRight), copied.begin() + long(topRight) + 3));
    EXPECT_EQ(0, picture.pixels[0]) << "the pixel buffer is not touched";
}

TEST_F(TextureTest, SetRepeatFalseClampsAtOnceTrueWaitsForTheNextApplication)
{
    TROX_REQUIRE_GL(gl);
    Texture target(16, 16);
    target.setRepeat(false);
    EXPECT_EQ(GL_CLAMP, parameter(target, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP, parameter(target, GL_TEXTURE_WRAP_T));

    // Unlike switching repeat off, switching it on changes only the field; GL keeps clamping until
    // applyParameters runs.
    target.setRepeat(true);
    EXPECT_TRUE(target.repeat);
    EXPECT_EQ(GL_CLAMP, parameter(target, GL_TEXTURE_WRAP_S));

    target.applyParameters();
    EXPECT_EQ(GL_REPEAT, parameter(target, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_REPEAT, parameter(target, GL_TEXTURE_WRAP_T));
}

TEST_F(TextureTest, UploadOfAnUploadedTextureReplacesItsImage)
{
    TROX_REQUIRE_GL(gl);
    Texture texture(newPixels(4, 4, 3, 10), 4, 4, 24, 2);
    // 4 * 4 * 3 = 48 bytes, the whole image. Writing to the buffer does not alter GL's copy, so
    // reading 90 below proves that upload sent it again.
    std::fill(texture.pixels, texture.pixels + 48, uint8_t(90));
    texture.upload();
    EXPECT_EQ(90, levelZeroRgba(texture)[0]);
    EXPECT_EQ(4, levelWidth(texture, 0));
}

TEST_F(TextureTest, RowsNotAMultipleOfFourBytesReadBackInPlace)
{
    TROX_REQUIRE_GL(gl);
    constexpr int height = 2;
    // The rows differ in every channel, so a row read from a shifted offset shows up as wrong
    // colours. At an unpack alignment of 4, GL would step 16 bytes over a 15-byte row and start
    // the second row one byte late.
    const uint8_t rows[height][3] = {{11, 100, 200}, {50, 60, 70}};
    struct Case {
        int width; // 15- and 6-byte rows; a power of two, so the mipmap builder keeps the size
        int filterLevel;
    };
    // Filter level 1 takes the path without mipmaps, level 3 the one with them.
    for (const Case& c : {Case{5, 1}, Case{2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, filter level " << c.filterLevel);
        uint8_t* pixels = new uint8_t[size_t(c.width) * height * 3];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x)
                std::copy(rows[y], rows[y] + 3, pixels + (y * c.width + x) * 3);
        // A value that is neither GL's initial 4 nor the tight 1, so the check below can tell a
        // restored setting from one merely reset to a usual value.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        Texture texture(pixels, c.width, height, 24, c.filterLevel);
        // Pass 0 reads the image defined by the constructor, pass 1 the one sent by the upload
        // call at the end of pass 0.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint8_t> rgba = levelZeroRgba(texture);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* p = &rgba[size_t(y * c.width + x) * 4];
                    ASSERT_EQ((std::vector<uint8_t>(rows[y], rows[y] + 3)), std::vector<uint8_t>(p, p + 3))
                        << "pass " << pass << ", pixel " << x << ", " << y;
                }
            GLint alignment = 0;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            EXPECT_EQ(2, alignment) << "pass " << pass;
            texture.upload(); // the second pass reads the replaced image
        }
    }
    // Back to GL's initial value, which the render target test expects on this same context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
