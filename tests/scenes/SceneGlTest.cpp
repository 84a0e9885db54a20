// The six scenes drawn into the 512x256 pass, read back.
#include "tests/scenes/SceneWorld.h"
#include "render/FramePaths.h"

#include "beat/Beat.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Tests the scene drawing functions by what they leave behind: the colours read back from the
// framebuffer and the GL state a later layer would inherit. A test fetches the shared SceneWorld,
// skips itself when there is none, calls beginPass with a chosen background, sets any state an
// earlier layer would have left, renders and then inspects. That order matters, because beginPass
// loads identity matrices and switches fog and blending off. The context is shared between the
// tests, and beginPass resets only part of its state.
GLint integer(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Pixels brighter, and darker, than the grey level in any channel.
struct Change {
    int brighter = 0;
    int darker = 0;
};

// Counts pixels against a grey background, ignoring alpha. A channel may be one step off for
// rounding: at level 51 the values 50 to 52 count as unchanged. A pixel with one channel up and
// another down is counted on both sides.
Change compare(const std::vector<uint8_t>& rgba, int level)
{
    Change c;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        bool up = false, down = false;
        for (int k = 0; k < 3; ++k) {
            up |= rgba[i + k] > level + 1;
            down |= rgba[i + k] < level - 1;
        }
        c.brighter += up;
        c.darker += down;
    }
    return c;
}

// The projection and fog the fog tunnel leaves for the layers after it.
void inheritFogTunnelState(SceneWorld& w)
{
    setPerspective(*w.scene, 95, 0.1f, 10000);
    glDisable(GL_FOG);
}

TEST(FogTunnel, FrameIsBlackBelowBeat32AndAt399)
{
    SceneWorld* w = SceneWorld::get();
    // Returns from the test when there is no world, so it must come before the first use of w.
    TROX_REQUIRE_SCENE(w);
    // 31.99 lies just under the limit at beat 32. The grey background makes sure that a black
    // frame comes from the scene and not from beginPass.
    for (double beat : {-1.0, 10.0, 31.99, 399.0}) {
        w->beginPass(0.5f, 0.5f, 0.5f);
        renderFogTunnel(*w->scene, msAtBeat(beat), FramePaths{});
        EXPECT_EQ(countDiffering(w->readPass(), {0, 0, 0}, 0), 0) << "beat " << beat;
    }
}

TEST(FogTunnel, DrawsBarsInFogAndLeavesFogOnWithUnitZeroActive)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    for (double beat : {100.3, 170.3, 420.3}) {
        w->beginPass(0.5f, 0.5f, 0.5f);
        renderFogTunnel(*w->scene, msAtBeat(beat), FramePaths{});
        GLfloat fog[4] = {};
        glGetFloatv(GL_FOG_COLOR, fog);
        // The fog colour is read back after drawing and rounded to the nearest byte, 0.5 becoming
        // 128. Pixels more than 3 steps away from it are taken as bars that the fog has not
        // swallowed.
        const std::array<uint8_t, 3> fogBytes = {uint8_t(fog[0] * 255 + 0.5f), uint8_t(fog[1] * 255 + 0.5f),
                                                 uint8_t(fog[2] * 255 + 0.5f)};
        EXPECT_GT(countDiffering(w->readPass(), fogBytes, 3), 500) << "beat " << beat;
        EXPECT_TRUE(glIsEnabled(GL_FOG)) << beat;
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB) << beat;
        // A depth of 1 is the bottom of the stack, so each matrix the scene pushed was popped
        // again.
        EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), 1) << beat;
    }
}

TEST(SpinningMesh, ClearsToDarkGreyAndDrawsTheMesh)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    // Red cannot be mistaken for the dark grey expected below, so the corner pixel shows that the
    // scene did its own clear.
    w->beginPass(1, 0, 0);
    renderSpinningMesh(*w->scene, msAtBeat(350.5));
    const std::array<uint8_t, 4> corner = w->passPixel(0, 0);
    EXPECT_EQ(corner[0], 6); // 0.025 of 255
    EXPECT_EQ(corner[1], 6);
    EXPECT_EQ(corner[2], 6);
    EXPECT_GT(countDiffering(w->readPass(), {6, 6, 6}, 2), 200);
    // The 25-degree lens stays for the layers drawn after it.
    GLdouble p[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Element 5 of the column-major matrix is the vertical scale, the cotangent of half the lens
    // angle: for 25 degrees, 1 / tan(12.5 degrees), about 4.51.
    EXPECT_NEAR(p[5], 1 / std::tan(12.5 * 3.14159265358979 / 180), 1e-4);
    EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
}

TEST(RingTunnel, BandsAddNothingAtTheStartOfABeatAndLightWithinIt)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    struct Case {
        int ms;
        bool visible;
    };
    // Beat 59 exactly, beat 59.3, and beat 398.6 where the tunnel is dark.
    const Case cases[] = {{20000, false}, {20100, true}, {msAtBeat(398.6), false}};
    for (const Case& c : cases) {
        w->beginPass(0.2f, 0.2f, 0.2f);
        inheritFogTunnelState(*w);
        renderRingTunnel(*w->scene, c.ms, FramePaths{});
        // The background of 0.2 is stored as 0.2 * 255 = 51. With no pixel darker than that, the
        // bands can only have added light.
        const Change change = compare(w->readPass(), 51);
        EXPECT_EQ(change.darker, 0) << c.ms;
        if (c.visible)
            EXPECT_GT(change.brighter, 1000) << c.ms;
        else
            EXPECT_EQ(change.brighter, 0) << c.ms;
    }
    // These checks stand after the loop and so see what the last case left, the dark beat 398.6.
    // beginPass switches depth writes on, so the mask read here as off was set by the scene even
    // though nothing showed.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
}

TEST(PulseRings, TubeLightsWithinABeatUnlessGatedOrDimmed)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    struct Case {
        int ms;
        float brightness;
        bool visible;
    };
    // The second and third cases share a time and differ only in brightness, which pins the dark
    // picture on the dimming. The last keeps full brightness, so there the darkness comes from the
    // beat.
    const Case cases[] = {
        {20000, 1, false}, {20100, 1, true}, {20100, 0, false}, {msAtBeat(398.6), 1, false},
    };
    for (const Case& c : cases) {
        w->beginPass(0.2f, 0.2f, 0.2f);
        inheritFogTunnelState(*w);
        renderPulseRings(*w->scene, c.ms, c.brightness, FramePaths{});
        const Change change = compare(w->readPass(), 51);
        EXPECT_EQ(change.darker, 0) << c.ms;
        if (c.visible)
            EXPECT_GT(change.brighter, 1000) << c.ms << " " << c.brightness;
        else
            EXPECT_EQ(change.brighter, 0) << c.ms << " " << c.brightness;
    }
}

TEST(TileRings, TilesOnlyDarkenWhatIsBehindThem)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    for (float beat : {100.0f, 170.5f, 300.25f}) {
        // A light background leaves room to darken; 0.8 * 255 gives the level 204 used below.
        w->beginPass(0.8f, 0.8f, 0.8f);
        inheritFogTunnelState(*w);
        renderTileRings(*w->scene, beat, 0.5f, FramePaths{});
        const Change change = compare(w->readPass(), 204);
        EXPECT_EQ(change.brighter, 0) << beat;
        EXPECT_GT(change.darker, 1000) << beat;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << beat;
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE) << beat;
        EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), 1) << beat;
    }
}

// Fog left on by an earlier layer, ending far enough to leave the swarm visible.
void enableFarFog()
{
    const float black[4] = {0, 0, 0, 0};
    setLinearFog(black, 1e6f);
}

TEST(ZoomSwarm, LitLookIsAdditiveOrangeAndSwitchesFogOff)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    // Has to follow beginPass, which switches fog off. Without it the check that the scene
    // disables fog would pass even if the scene never touched it.
    enableFarFog();
    const int ms = msAtBeat(325.5);
    renderZoomSwarm(*w->scene, ms, 325.5f, FramePaths{});
    const std::vector<uint8_t> pass = w->readPass();
    int orange = 0;
    for (size_t i = 0; i < pass.size(); i += 4)
        orange += pass[i] > 20 && pass[i] > pass[i + 1] && pass[i + 1] > pass[i + 2];
    EXPECT_GT(orange, 100);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // A factor of one on both sides adds the source to what is already there, which is the
    // additive look.
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_FLAT);
}

TEST(ZoomSwarm, MirroredLookKeepsTheFogAndResetsTheUnits)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    for (double beat : {101.5, 411.5}) {
        w->beginPass(0, 0, 0);
        enableFarFog();
        renderZoomSwarm(*w->scene, msAtBeat(beat), float(beat), FramePaths{});
        EXPECT_GT(countDiffering(w->readPass(), {0, 0, 0}, 2), 100) << beat;
        EXPECT_TRUE(glIsEnabled(GL_FOG)) << beat;
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB) << beat;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << beat;
        // Starts at ones so that a query that wrote nothing would fail the sum. beginPass cleared
        // with four zeros, so the scene must leave the clear colour at that value.
        GLfloat clear[4] = {1, 1, 1, 1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f) << beat;
    }
}

} // namespace
