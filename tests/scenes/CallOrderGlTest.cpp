// What the band, tile and fog primitives send to GL, call by call, and where the
// tile stacks and the fog tunnel's bars are placed.
#include "beat/Beat.h"
#include "render/FramePaths.h"
#include "scenes/SceneBeat.h"
#include "tests/scenes/GlCallLog.h"
#include "tests/scenes/SceneWorld.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Keeps the logged order, so tests can check the sequence of the calls they name. Calls by other
// names drop out and go unchecked.
std::vector<GlCall> only(const std::vector<GlCall>& calls, std::initializer_list<const char*> names)
{
    std::vector<GlCall> kept;
    for (const GlCall& c : calls)
        for (const char* n : names)
            if (c.name == n)
                kept.push_back(c);
    return kept;
}

// With the default tolerance of 0 the arguments must match exactly, so callers pass values a float
// holds exactly or float literals. A wrong argument count returns from this helper only, before
// the loop could read past the end; the calling test goes on.
void expectCall(const GlCall& call, const char* name, std::vector<double> args, double tol = 0)
{
    EXPECT_EQ(call.name, name);
    ASSERT_EQ(call.args.size(), args.size()) << name;
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_NEAR(call.args[i], args[i], tol) << name << " argument " << i;
}

// The band has 4 segments from angle 0.5, alpha 0.25, radius 10, z from -3 to 7, s from 1 to 3 and
// t from 0.2 to 0.8. State calls and vertex calls are checked as two separate lists.
TEST(CallOrder, RingBandSendsOneTexturedQuadPerSegment)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    Texture* texture = w->scene->textures[int(TextureSlot::ringPicture)];
    startGlCallLog();
    drawRingBand(4, 0.5, 0.25, 10, -3, 7, 1, 3, 0.2, 0.8, texture, FramePaths{});
    const std::vector<GlCall> calls = stopGlCallLog();

    const auto state = only(calls, {"glBindTexture", "glEnable", "glDisable", "glDepthMask", "glBlendFunc", "glColor4f",
                                    "glShadeModel", "glBegin", "glEnd"});
    // Two calls from the bind and ten from the band. A single glBegin and glEnd among them means
    // all segments share one batch.
    ASSERT_EQ(state.size(), 12u);
    expectCall(state[0], "glEnable", {GL_TEXTURE_2D}); // the texture's own bind
    expectCall(state[1], "glBindTexture", {GL_TEXTURE_2D, double(texture->glName)});
    const size_t b = 2;
    expectCall(state[b + 0], "glEnable", {GL_DEPTH_TEST});
    expectCall(state[b + 1], "glDepthMask", {GL_FALSE});
    expectCall(state[b + 2], "glDisable", {GL_CULL_FACE});
    expectCall(state[b + 3], "glEnable", {GL_BLEND});
    expectCall(state[b + 4], "glShadeModel", {GL_SMOOTH});
    // Additive blending: the source times its alpha is added to the picture. With depth writes off
    // as well, the band does not hide what is drawn after it.
    expectCall(state[b + 5], "glBlendFunc", {GL_SRC_ALPHA, GL_ONE});
    expectCall(state[b + 6], "glColor4f", {1, 1, 1, 0.25});
    expectCall(state[b + 7], "glBegin", {GL_QUADS});
    expectCall(state[b + 8], "glEnd", {});
    expectCall(state[b + 9], "glDisable", {GL_BLEND});

    const auto vertices = only(calls, {"glTexCoord2f", "glVertex3f"});
    // Four segments of four corners, each corner a texture coordinate followed by its vertex: 32
    // calls.
    ASSERT_EQ(vertices.size(), 4u * 4 * 2);
    for (int k = 0; k < 4; ++k) {
        const double a0 = 0.5 + 6.2832 * k / 4, a1 = 0.5 + 6.2832 * (k + 1) / 4;
        // Linear steps from 1 to 3 over the turn: segment 0 runs from 1 to 1.5, segment 3 from 2.5
        // to 3. Each segment starts at the s where the one before it ended, so the picture has no
        // seam there.
        const double s0 = ((4 - k) * 1.0 + k * 3.0) / 4, s1 = ((3 - k) * 1.0 + (k + 1) * 3.0) / 4;
        const struct {
            double s, t, a, z;
        } corners[4] = {{s0, 0.2, a0, -3}, {s1, 0.2, a1, -3}, {s1, 0.8, a1, 7}, {s0, 0.8, a0, 7}};
        for (int c = 0; c < 4; ++c) {
            // Corner 1 of segment 2 is at (2 * 4 + 1) * 2 = 18, its vertex at 19.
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
    drawTileQuad(0.75f, w->scene->textures[int(TextureSlot::cloudPicture)]);
    const std::vector<GlCall> calls = stopGlCallLog();
    const auto blend = only(calls, {"glBlendFunc", "glColor4f", "glDepthMask"});
    ASSERT_EQ(blend.size(), 3u);
    expectCall(blend[0], "glDepthMask", {GL_FALSE});
    // The picture is multiplied by one minus the source colour: a source channel of 0.75 leaves a
    // quarter of what was there, and black leaves it unchanged.
    expectCall(blend[1], "glBlendFunc", {GL_ZERO, GL_ONE_MINUS_SRC_COLOR});
    expectCall(blend[2], "glColor4f", {0.75, 0.75, 0.75, 0.75});
    const auto quad = only(calls, {"glTexCoord2f", "glNormal3f", "glVertex3f"});
    ASSERT_EQ(quad.size(), 12u);
    // Both tables run over the same corners, with s = (x + 1) / 2 and t = (z + 1) / 2: the corner
    // at x 1, z -1 takes s 1, t 0.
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
    setLinearFog(colour, 42);
    const std::vector<GlCall> calls = stopGlCallLog();
    // The log is not filtered here, so any further logged call fails the test too.
    ASSERT_EQ(calls.size(), 7u);
    expectCall(calls[0], "glFogi", {GL_FOG_MODE, GL_LINEAR});
    // The float literals matter: 0.1 as a double differs from 0.1f by about 1.5e-9, which the zero
    // tolerance would reject.
    expectCall(calls[1], "glFogfv", {GL_FOG_COLOR, 0.1f, 0.2f, 0.3f, 0});
    expectCall(calls[2], "glFogf", {GL_FOG_DENSITY, 1});
    expectCall(calls[3], "glHint", {GL_FOG_HINT, GL_DONT_CARE});
    expectCall(calls[4], "glFogf", {GL_FOG_START, 1});
    expectCall(calls[5], "glFogf", {GL_FOG_END, 42});
    expectCall(calls[6], "glEnable", {GL_FOG});
    // Fog is context state that outlives the call, so it is switched off for whatever draws next.
    glDisable(GL_FOG);
}

// The calls after the first one named `name` with these arguments.
std::vector<GlCall> after(const std::vector<GlCall>& calls, const char* name, std::vector<double> args)
{
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name != name || calls[i].args.size() != args.size())
            continue;
        bool same = true;
        for (size_t a = 0; a < args.size(); ++a)
            same = same && std::abs(calls[i].args[a] - args[a]) < 1e-6;
        // The marker itself is left out. Only its first match counts; later ones stay in the
        // result.
        if (same)
            return std::vector<GlCall>(calls.begin() + long(i) + 1, calls.end());
    }
    // Without the marker the result is empty, and the size checks in the calling tests then fail.
    return {};
}

// Answers without reporting a failure, so it can also sort calls by kind. The tolerance is 1e-4 up
// to magnitude 1 and grows with the expected value beyond that: an angle near -2675 may be off by
// about 0.27, which allows for float rounding.
bool is(const GlCall& call, const char* name, std::vector<double> args)
{
    if (call.name != name || call.args.size() != args.size())
        return false;
    for (size_t a = 0; a < args.size(); ++a)
        if (std::abs(call.args[a] - args[a]) > 1e-4 * std::max(1.0, std::abs(args[a])))
            return false;
    return true;
}

// Rebuilds the nesting of the five stacks from pushes and pops, picks two rotations from each and
// compares them with the formulas for stacks i = -2 to 2.
TEST(CallOrder, TileStacksOneAndMinusOneTwistTheOtherWay)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    w->beginPass(0, 0, 0);
    const float beat = 37.3f;
    startGlCallLog();
    renderTileRings(*w->scene, beat, 0.5f, FramePaths{});
    const std::vector<GlCall> calls =
        after(only(stopGlCallLog(), {"glPushMatrix", "glPopMatrix", "glRotatef", "glScalef"}), "glScalef", {5, 5, 10});
    // In each stack's push: its twist, then (one push deeper) its first tile's turn.
    std::vector<double> twists, firstTurns;
    // The log was cut after the opening scale, and the level it was made on counts as 1. A stack's
    // push then reaches 2 and a tile's push 3.
    int depth = 1;
    for (const GlCall& c : calls) {
        // NAN means not seen yet, so only the first rotation on each level is stored and later
        // tiles cannot overwrite it.
        if (c.name == "glPushMatrix" && ++depth == 2)
            twists.push_back(NAN), firstTurns.push_back(NAN);
        if (c.name == "glPopMatrix")
            --depth;
        if (c.name == "glRotatef" && depth == 2 && std::isnan(twists.back()))
            twists.back() = c.args[0];
        if (c.name == "glRotatef" && depth == 3 && std::isnan(firstTurns.back()))
            firstTurns.back() = c.args[0];
    }
    ASSERT_EQ(twists.size(), 5u);
    // The products are taken in float before widening, since the cast to int below could otherwise
    // land on a neighbouring number. Here T is 2.33125 and U about -335.7; the cast cuts towards
    // zero to -335, so the first tile is -365.
    const double T = double(beat * 0.0625f), U = double(-144.0f * float(T));
    const int first = int(U) - 30;
    for (int r = 0; r < 5; ++r) {
        const int i = r - 2;
        const bool other = i == -1 || i == 1;
        SCOPED_TRACE(testing::Message() << "stack i = " << i);
        // For i = -1 the sine is 0, so this is 209.8125 - 29 = 180.8125, and the reversed twist is
        // -108.4875.
        const double wTwist = 90 * T + (-58 + 29 * r) - 30 * std::sin(0.07 * (i + 1) * T);
        EXPECT_NEAR(twists[size_t(r)], other ? -0.6 * wTwist : 0.6 * wTwist, 1e-3);
        // Only the terms that grow with T change sign; the tile's own offset of 4.5 * first is the
        // same in both directions.
        const double turn = other ? 4.5 * first - 45 * T - 180 * 3.1416 * T : 45 * T + 4.5 * first + 180 * 3.1416 * T;
        EXPECT_NEAR(firstTurns[size_t(r)], turn, 1e-2);
    }
}

// A bar is recorded when it is placed, with both flags false; later calls set them. A gap is
// therefore a bar whose list call never came.
struct GridBar {
    int row, k;
    bool isLong, drawn;
};

// The grid's bars in drawing order, read from the translations that place them: a row
// starts with two moves along z, a bar with its move of 800 out.
std::vector<GridBar> gridBars(const std::vector<GlCall>& calls)
{
    std::vector<GridBar> bars;
    int row = 0, k = 0;
    bool inRow = false;
    for (size_t n = 0; n < calls.size(); ++n) {
        const GlCall& c = calls[n];
        // The second of the two moves carries the row: -3150 / 450 gives row -7. The extra ++n
        // steps over it, so it cannot be taken as the first move of another pair.
        if (c.name == "glTranslatef" && c.args[0] == 0 && c.args[1] == 0 && n + 1 < calls.size() &&
            calls[n + 1].name == "glTranslatef" && calls[n + 1].args[0] == 0 && calls[n + 1].args[1] == 0) {
            row = int(std::lround(calls[n + 1].args[2] / 450));
            k = 0, inRow = true, ++n;
        } else if (inRow && is(c, "glTranslatef", {800, 0, 0})) {
            // Moves of 800 before the first row are not bars. The scale and list calls that follow
            // belong to the newest bar.
            bars.push_back({row, k++, false, false});
        } else if (!bars.empty() && is(c, "glScalef", {1, 1.5, 10})) {
            bars.back().isLong = true;
        } else if (!bars.empty() && c.name == "glCallList") {
            bars.back().drawn = true;
        }
    }
    return bars;
}

TEST(CallOrder, FogTunnelGridCountsItsLongBarsAndLeavesItsGaps)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    for (double wanted : {100.25, 245.6}) {
        const int ms = msAtBeat(wanted);
        // Times are whole milliseconds, so the beat is read back from ms and the expected values
        // use what the renderer sees, not the wanted beat.
        const double b = beatOf(ms);
        SCOPED_TRACE(testing::Message() << "beat " << b);
        w->beginPass(0, 0, 0);
        startGlCallLog();
        renderFogTunnel(*w->scene, ms, FramePaths{});
        const std::vector<GlCall> calls =
            after(only(stopGlCallLog(), {"glTranslatef", "glScalef", "glCallList"}), "glScalef", {0.1f, 0.1f, 0.1f});
        const std::vector<GridBar> bars = gridBars(calls);
        // J = 7: rows -7 ... 1 of twelve bars.
        ASSERT_EQ(bars.size(), 9u * 12);
        // Near beat 100.25 the counter starts at 100, G is 2 + int(5.3) = 7 and H is int(-200.5) =
        // -200.
        const int s0 = int(b), Q = 19, G = 2 + int(10 * std::fmod(b / 8, 1.0)), H = int(-2 * b);
        int longs = 0, gaps = 0;
        for (const GridBar& bar : bars) {
            SCOPED_TRACE(testing::Message() << "row " << bar.row << ", bar " << bar.k);
            ASSERT_EQ(bar.row, -7 + int(&bar - bars.data()) / 12);
            // The counter starts at the whole beat and grows by the row after each bar.
            EXPECT_EQ(bar.isLong, (s0 + bar.k * bar.row) % Q == 0);
            // Near beat 100.25, bar 3 of row -7 gives 3 + 200 - 7 = 196 = 28 * 7, a gap.
            EXPECT_EQ(bar.drawn, (bar.k - H + bar.row) % G != 0);
            longs += bar.isLong;
            gaps += !bar.drawn;
        }
        // Both kinds must occur at each beat, or the checks above would have compared only the
        // plain case.
        EXPECT_GT(longs, 0);
        EXPECT_GT(gaps, 0);
    }
}

TEST(CallOrder, FogTunnelRingsSitWhereTheBeatPutsThem)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    const int ms = msAtBeat(170.3); // rings, no grid
    const double b = beatOf(ms);
    w->beginPass(0, 0, 0);
    startGlCallLog();
    renderFogTunnel(*w->scene, ms, FramePaths{});
    const std::vector<GlCall> calls = after(only(stopGlCallLog(), {"glTranslatef", "glRotatef", "glScalef", "glCallList"}),
                                            "glScalef", {0.1f, 0.1f, 0.1f});
    ASSERT_GE(calls.size(), 2u);
    // The rings travel from -2000 towards 2000 every four beats and then start again; at beat
    // 170.3 they are near z 300.
    EXPECT_TRUE(is(calls[0], "glTranslatef", {0, 0, 4000 * std::fmod(b / 4, 1.0) - 2000})) << calls[0].args[2];
    EXPECT_TRUE(is(calls[1], "glRotatef", {-15.708 * b, 0, 0, 1})) << calls[1].args[0];
    struct Ring {
        double radius;
        int bars;
        std::vector<double> longScale;
        int longEvery;
    };
    // Both rings close a full turn: 18 bars of 20 degrees and 16 of 22.5. Every third bar is long
    // in the outer ring, every fourth in the inner one.
    const Ring rings[] = {{1800, 18, {1, 0.5, 5}, 3}, {1300, 16, {1, 0.5, 15}, 4}};
    size_t at = 2;
    for (const Ring& ring : rings) {
        SCOPED_TRACE(ring.radius);
        // The inner ring has a swing and a spin of its own on top of the shared ones, z moving
        // between -1800 and 1200.
        if (ring.radius == 1300) {
            ASSERT_LT(at + 1, calls.size());
            EXPECT_TRUE(is(calls[at], "glTranslatef", {0, 0, 1500 * std::sin(0.31416 * b) - 300})) << calls[at].args[2];
            EXPECT_TRUE(is(calls[at + 1], "glRotatef", {21.12726 * b, 0, 0, 1}));
            at += 2;
        }
        for (int k = 0; k < ring.bars; ++k) {
            SCOPED_TRACE(k);
            ASSERT_LT(at + 2, calls.size());
            EXPECT_TRUE(is(calls[at], "glRotatef", {ring.radius == 1800 ? 20.0 * k : 22.5 * k, 0, 0, 1}));
            EXPECT_TRUE(is(calls[at + 1], "glTranslatef", {ring.radius, 0, 0}));
            const bool longBar = k % ring.longEvery == 0;
            // Checked both ways: a long bar must send this scale here and a short one must not.
            // The cursor then moves on by the calls that were expected.
            EXPECT_EQ(is(calls[at + 2], "glScalef", ring.longScale), longBar);
            at += longBar ? 3 : 2;
            // Its own scale, then the bar: scale 20, its turn upright and the list.
            at += 4;
        }
    }
    // Six long bars of 7 calls and twelve short of 6 make 114, four long and twelve short make
    // 100; with two opening calls for each ring the cursor ends at 218.
    EXPECT_EQ(at, calls.size()) << "nothing but the two rings";
}

} // namespace
