// The state the render-state helpers, the reflective material and the camera leave.
#include "tests/scenes/SceneWorld.h"

#include "beat/Beat.h"
#include "scenes/EnvMap.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

namespace {

// The 16 values come column by column, so a translation sits in elements 12 to 14.
// GL_TEXTURE_MATRIX answers for the active texture unit, so select the unit first.
std::array<double, 16> matrix(GLenum which)
{
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

void expectMatrixNear(const std::array<double, 16>& actual, const std::array<double, 16>& expected, double tol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
}

const std::array<double, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Only for names with a single value, as GL writes straight into v. Switches such as the depth
// mask come back as 0 or 1.
GLint integer(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Reads the active unit, as texGenMode does; the tests choose it with selectUnit or rely on the
// one the code under test left active.
GLint texEnv(GLenum name)
{
    GLint v = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &v);
    return v;
}

GLint texGenMode(GLenum coord)
{
    GLint v = 0;
    glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &v);
    return v;
}

void selectUnit(SceneWorld& w, GLenum unit)
{
    w.window.glActiveTextureARB(unit);
}

// Column-major product a x b.
std::array<double, 16> multiply(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    // Must start at zero because the loop adds into it. Element 13, for instance, is row 1 of a
    // times column 3 of b.
    std::array<double, 16> r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// The modelview is moved first, so an identity afterwards shows that setPerspective reset it
// rather than left it alone.
TEST(RenderState, SetPerspectiveLeavesIdentityModelviewAndTheWindowsAspect)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    glTranslatef(3, 4, 5);
    glRotatef(30, 0, 1, 0);
    setPerspective(*w->scene, 60, 1, 100);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), identity, 0);
    const auto p = matrix(GL_PROJECTION_MATRIX);
    // Half of the 60 degrees gives 1.732 for the height and 1.299 for the width; the 2:1 pass
    // would give 0.866.
    const double f = 1 / std::tan(30 * 3.14159265358979 / 180);
    EXPECT_NEAR(p[5], f, 1e-5);
    EXPECT_NEAR(p[0], f / (640.0 / 480.0), 1e-5); // the window's 4:3, not the 2:1 pass
    EXPECT_NEAR(p[10], -101.0 / 99.0, 1e-5);
}

TEST(RenderState, LinearFogStartsAtOneAndStaysOn)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0};
    setLinearFog(colour, 123.5f);
    // The reset must not touch the fog: it is called in between, and all the checks come after it.
    resetTextureUnits(*w->scene);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(integer(GL_FOG_MODE), GL_LINEAR);
    GLfloat start = 0, end = 0, got[4] = {};
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    glGetFloatv(GL_FOG_COLOR, got);
    EXPECT_EQ(start, 1.0f);
    EXPECT_EQ(end, 123.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(got[i], colour[i]);
}

// Checks unit 1 first, as beginEnvMap leaves it active, then switches to unit 0 for the base
// picture and its projection.
TEST(EnvMapState, LeavesUnitOneActiveWithTheSignedAddCombiner)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    // Switched on beforehand so that the check below proves beginEnvMap turns it off.
    glEnable(GL_BLEND);
    beginEnvMap(*w->scene, msAtBeat(176));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), identity, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    const auto p = matrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(p[5], 1 / std::tan(55 * 3.14159265358979 / 180), 1e-4); // 110 degrees at beat 176

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_EQ(texGenMode(GL_S), GL_SPHERE_MAP);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(w->scene->textures[int(TextureSlot::envReflection)]->glName));
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_COMBINE_EXT);
    // Signed add gives texture plus previous minus 0.5, where previous is the result of unit 0: a
    // reflection of mid grey changes nothing, a darker one darkens.
    EXPECT_EQ(texEnv(GL_COMBINE_RGB_EXT), GL_ADD_SIGNED_EXT);
    EXPECT_EQ(texEnv(GL_SOURCE0_RGB_EXT), GL_TEXTURE);
    EXPECT_EQ(texEnv(GL_SOURCE1_RGB_EXT), GL_PREVIOUS_EXT);
    EXPECT_EQ(texEnv(GL_OPERAND1_RGB_EXT), GL_SRC_COLOR);

    // From here on the texture queries, the texture matrix among them, answer for unit 0.
    selectUnit(*w, GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q));
    EXPECT_EQ(texGenMode(GL_Q), GL_OBJECT_LINEAR);
    GLfloat plane[4] = {};
    glGetTexGenfv(GL_R, GL_OBJECT_PLANE, plane);
    EXPECT_EQ(plane[2], 1.0f);
    EXPECT_EQ(plane[3], 0.0f);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(w->scene->textures[int(TextureSlot::envBase)]->glName));
    EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), GL_REPLACE);
    // Halves x and y and shifts them by half of w, so after the division -1 to 1 becomes 0 to 1.
    // Multiplied onto the projection, it spreads the base picture once over the view.
    const std::array<double, 16> bias = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, 0.5, 0.5, 0, 1};
    expectMatrixNear(matrix(GL_TEXTURE_MATRIX), multiply(bias, p), 1e-6);
    // Undoes the two-unit setup, which would otherwise stay in the context for later drawing.
    resetTextureUnits(*w->scene);
}

TEST(EnvMapState, VariantsDifferInTexturesAndFieldOfView)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    beginEnvMapAlt(*w->scene, msAtBeat(176));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(w->scene->textures[int(TextureSlot::ringReflection)]->glName));
    selectUnit(*w, GL_TEXTURE0_ARB);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(w->scene->textures[int(TextureSlot::cloudPicture)]->glName));
    resetTextureUnits(*w->scene);

    std::array<double, 16> fixedAt[2];
    // Two times far apart: the fixed variant must give exactly the same projection at both, 25
    // degrees high.
    const int times[2] = {0, msAtBeat(300)};
    for (int i = 0; i < 2; ++i) {
        beginEnvMapFixed(*w->scene, times[i]);
        fixedAt[i] = matrix(GL_PROJECTION_MATRIX);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(w->scene->textures[int(TextureSlot::envReflection)]->glName));
        resetTextureUnits(*w->scene);
    }
    expectMatrixNear(fixedAt[0], fixedAt[1], 0);
    EXPECT_NEAR(fixedAt[0][5], 1 / std::tan(12.5 * 3.14159265358979 / 180), 1e-4);
}

// Every byte is the same, so neither texture coordinates nor filtering can change the sampled
// colour. Rows of 8 * 3 = 24 bytes are a multiple of four and need no padding.
std::unique_ptr<Texture> uniformTexture(uint8_t level)
{
    auto* pixels = new uint8_t[8 * 8 * 3];
    std::fill(pixels, pixels + 8 * 8 * 3, level);
    return std::make_unique<Texture>(pixels, 8, 8, 24, 3);
}

// Draws with two flat textures in place of the scene's own, so the combined colour can be worked
// out by hand.
TEST(EnvMapState, BaseReplacesTheColourAndTheSphereMapAddsSigned)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    std::unique_ptr<Texture> base = uniformTexture(153);        // 0.6
    std::unique_ptr<Texture> environment = uniformTexture(179); // 0.7
    Texture* kept[2] = {w->scene->textures[int(TextureSlot::envReflection)], w->scene->textures[int(TextureSlot::envBase)]};
    w->scene->textures[int(TextureSlot::envBase)] = base.get();
    w->scene->textures[int(TextureSlot::envReflection)] = environment.get();
    w->beginPass(0, 0, 0);
    beginEnvMap(*w->scene, msAtBeat(100));
    glColor4f(0, 0, 0, 1); // ignored by the replace mode of unit 0
    glBegin(GL_QUADS);
    // One normal for the whole quad. Its corners run counter-clockwise as seen from the eye, so
    // face culling keeps it.
    glNormal3f(0, 0, 1);
    glVertex3f(-50, -50, -10);
    glVertex3f(50, -50, -10);
    glVertex3f(50, 50, -10);
    glVertex3f(-50, 50, -10);
    glEnd();
    resetTextureUnits(*w->scene);
    w->scene->textures[int(TextureSlot::envReflection)] = kept[0];
    w->scene->textures[int(TextureSlot::envBase)] = kept[1];
    const std::array<uint8_t, 4> centre = w->passPixel(256, 128);
    // In bytes 153 + 179 - 127.5 = 204.5; the margin of 2 covers rounding.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[c], 204, 2) << "channel " << c; // 0.6 + 0.7 - 0.5
}

TEST(RenderState, ResetTextureUnitsLeavesUnitZeroActiveAndKeepsTheEnvironments)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    beginEnvMap(*w->scene, msAtBeat(100));
    // Lights go on first so that the reset has something to switch off.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // The second round starts from unit 0 with everything already reset, and must give the same
    // state.
    for (int pass = 0; pass < 2; ++pass) {
        resetTextureUnits(*w->scene);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
        // Unit 0 comes last because the two checks after this loop read the active unit.
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            selectUnit(*w, unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << unit;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << unit;
            // Unit 1 keeps its combiner although its texturing is off; unit 0 stays on replace.
            EXPECT_EQ(texEnv(GL_TEXTURE_ENV_MODE), unit == GL_TEXTURE0_ARB ? GL_REPLACE : GL_COMBINE_EXT);
        }
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        expectMatrixNear(matrix(GL_TEXTURE_MATRIX), identity, 0);
    }
}

TEST(CameraPathGl, MultipliesOntoTheCurrentModelview)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    glTranslatef(1, 2, 3);
    applyCameraPath(100); // fixed camera: 50 units back along z
    std::array<double, 16> expected = identity;
    expected[12] = 1;
    expected[13] = 2;
    // 3 - 50: the camera's move adds to the translation already there. Loading a fresh matrix
    // would leave -50 and lose the 1 and 2.
    expected[14] = -47;
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), expected, 1e-9);
}

} // namespace
