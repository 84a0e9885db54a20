// What the band, tile and fog primitives send to GL, call by call.
#include "tests/scenes/GlCallLog.h"
#include "tests/scenes/SceneWorld.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

std::vector<GlCall> only(const std::vector<GlCall>& calls, std::initializer_list<const char*> names)
{
    std::vector<GlCall> kept;
    for (const GlCall& c : calls)
        for (const char* n : names)
            if (c.name == n)
                kept.push_back(c);
    return kept;
}

void expectCall(const GlCall& call, const char* name, std::vector<double> args, double tol = 0)
{
    EXPECT_EQ(call.name, name);
    ASSERT_EQ(call.args.size(), args.size()) << name;
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_NEAR(call.args[i], args[i], tol) << name << " argument " << i;
}

TEST(CallOrder, RingBandSendsOneTexturedQuadPerSegment)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    Texture* texture = w->scene->textures[11];
    startGlCallLog();
    w->scene->drawRingBand(4, 0.5, 0.25, 10, -3, 7, 1, 3, 0.2, 0.8, texture);
    const std::vector<GlCall> calls = stopGlCallLog();

    const auto state = only(calls, {"glBindTexture", "glEnable", "glDisable", "glDepthMask", "glBlendFunc", "glColor4f",
                                    "glShadeModel", "glBegin", "glEnd"});
    ASSERT_EQ(state.size(), 12u);
    expectCall(state[0], "glEnable", {GL_TEXTURE_2D}); // the texture's own bind
    expectCall(state[1], "glBindTexture", {GL_TEXTURE_2D, double(texture->glName)});
    const size_t b = 2;
    expectCall(state[b + 0], "glEnable", {GL_DEPTH_TEST});
    expectCall(state[b + 1], "glDepthMask", {GL_FALSE});
    expectCall(state[b + 2], "glDisable", {GL_CULL_FACE});
    expectCall(state[b + 3], "glEnable", {GL_BLEND});
    expectCall(state[b + 4], "glShadeModel", {GL_SMOOTH});
    expectCall(state[b + 5], "glBlendFunc", {GL_SRC_ALPHA, GL_ONE});
    expectCall(state[b + 6], "glColor4f", {1, 1, 1, 0.25});
    expectCall(state[b + 7], "glBegin", {GL_QUADS});
    expectCall(state[b + 8], "glEnd", {});
    expectCall(state[b + 9], "glDisable", {GL_BLEND});

    const auto vertices = only(calls, {"glTexCoord2f", "glVertex3f"});
    ASSERT_EQ(vertices.size(), 4u * 4 * 2);
    for (int k = 0; k < 4; ++k) {
        const double a0 = 0.5 + 6.2832 * k / 4, a1 = 0.5 + 6.2832 * (k + 1) / 4;
        const double s0 = ((4 - k) * 1.0 + k * 3.0) / 4, s1 = ((3 - k) * 1.0 + (k + 1) * 3.0) / 4;
        const struct {
            double s, t, a, z;
        } corners[4] = {{s0, 0.2, a0, -3}, {s1, 0.2, a1, -3}, {s1, 0.8, a1, 7}, {s0, 0.8, a0, 7}};
        for (int c = 0; c < 4; ++c) {
            const size_t at = size_t((k * 4 + c) * 2);
            expectCall(vertices[at], "glTexCoord2f", {corners[c].s, corners[c].t}, 1e-6);
            expectCall(vertices[at + 1], "glVertex3f",
                       {10 * std::cos(corners[c].a), 10 * std::sin(corners[c].a), corners[c].z}, 1e-5);
        }
    }
    // The turn closes with 6.2832, not 2 pi: the last edge stops just short of the first.
    EXPECT_NE(vertices[vertices.size() - 3].args[1], vertices[1].args[1]);
}

TEST(CallOrder, TileQuadDarkensThroughOneQuadInTheYZeroPlane)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    startGlCallLog();
    w->scene->drawTileQuad(0.75f, w->scene->textures[17]);
    const std::vector<GlCall> calls = stopGlCallLog();
    const auto blend = only(calls, {"glBlendFunc", "glColor4f", "glDepthMask"});
    ASSERT_EQ(blend.size(), 3u);
    expectCall(blend[0], "glDepthMask", {GL_FALSE});
    expectCall(blend[1], "glBlendFunc", {GL_ZERO, GL_ONE_MINUS_SRC_COLOR});
    expectCall(blend[2], "glColor4f", {0.75, 0.75, 0.75, 0.75});
    const auto quad = only(calls, {"glTexCoord2f", "glNormal3f", "glVertex3f"});
    ASSERT_EQ(quad.size(), 12u);
    const double st[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const double xz[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int v = 0; v < 4; ++v) {
        expectCall(quad[v * 3], "glTexCoord2f", {st[v][0], st[v][1]});
        expectCall(quad[v * 3 + 1], "glNormal3f", {0, 1, 0});
        expectCall(quad[v * 3 + 2], "glVertex3f", {xz[v][0], 0, xz[v][1]});
    }
}

TEST(CallOrder, LinearFogIsSetInItsOrderAndSwitchedOnLast)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0};
    startGlCallLog();
    w->scene->setLinearFog(colour, 42);
    const std::vector<GlCall> calls = stopGlCallLog();
    ASSERT_EQ(calls.size(), 7u);
    expectCall(calls[0], "glFogi", {GL_FOG_MODE, GL_LINEAR});
    expectCall(calls[1], "glFogfv", {GL_FOG_COLOR, 0.1f, 0.2f, 0.3f, 0});
    expectCall(calls[2], "glFogf", {GL_FOG_DENSITY, 1});
    expectCall(calls[3], "glHint", {GL_FOG_HINT, GL_DONT_CARE});
    expectCall(calls[4], "glFogf", {GL_FOG_START, 1});
    expectCall(calls[5], "glFogf", {GL_FOG_END, 42});
    expectCall(calls[6], "glEnable", {GL_FOG});
    glDisable(GL_FOG);
}

} // namespace
