// The beat-driven values of the scenes: field of view, ranges, counts, fades.
#include "scenes/EnvMap.h"
#include "scenes/FogTunnel.h"
#include "scenes/PulseRings.h"
#include "scenes/RingTunnel.h"
#include "scenes/SceneBeat.h"
#include "scenes/SpinningMesh.h"
#include "scenes/TileRings.h"
#include "scenes/ZoomSwarm.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks what the scene functions return for chosen beats or times, comparing numbers only and
// drawing nothing. Most tests walk a local table of cases and stream the input into the message,
// so that a failing row can be told from the others. Many rows sit on or just before section
// boundaries such as 192, 320 and 400, where values jump and an off-by-one range would show. The
// tests keep their data in locals, so they can run in any order.
TEST(EnvMap, FieldOfViewWidensOverItsRangesAndSnapsBack)
{
    struct Case {
        double beat;
        float low, high;
    };
    // The rows fit power curves over each range. From 160 to 192 the angle gains 60 by the square
    // of the part gone by: at 176 that is 95 + 60 x 0.5^2 = 110. From 192 to 320 and from 400 to
    // 558 it gains 75 by the fourth power: at 256 that is 95 + 75 x 0.5^4 = 99.6875. The end beat
    // of a range already gives 95 again.
    const Case cases[] = {
        {-1, 95, 95},         {159.99, 95, 95},      {160, 95, 95},         {176, 110, 110},
        {191.99, 154.9f, 155}, {192, 95, 95},         {256, 99.6875f, 99.6875f}, {319.99, 169.9f, 170},
        {320, 95, 95},        {399.99, 95, 95},      {400, 95, 95},         {479, 99.6875f, 99.6875f},
        {557.99, 169.9f, 170}, {558, 95, 95},
    };
    for (const Case& c : cases) {
        const float fov = scenes::envMapFieldOfViewAt(c.beat);
        EXPECT_GE(fov, c.low) << "beat " << c.beat;
        EXPECT_LE(fov, c.high) << "beat " << c.beat;
        // Only the rows just before a snap have a high bound above 154. There the peak must be
        // approached but not reached; in the other rows low equals high, so a strict comparison
        // would fail.
        if (c.high > 154) {
            EXPECT_LT(fov, c.high) << "beat " << c.beat;
        }
    }
}

TEST(EnvMap, FieldOfViewFollowsTheBeatOfItsTime)
{
    // The two times are 3 ms apart and straddle a snap from almost 170 back to 95, so a small
    // shift in the conversion from time to beat fails here.
    EXPECT_EQ(scenes::envMapFieldOfView(107000), 95.0f);
    EXPECT_GT(scenes::envMapFieldOfView(106997), 169.9f);
}

TEST(RingTunnel, FirstBandSegmentsDependOnTheGroupOnly)
{
    const int expected[10] = {7, 7, 8, 9, 9, 9, 9, 10, 10, 9};
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(scenes::ringFirstBandSegments(j), expected[j]) << "group " << j;
}

TEST(RingTunnel, SharedSegmentsStayBetweenThreeAndEleven)
{
    // Starting at -1 takes in beats before the music's zero, where truncation and remainders
    // behave differently.
    for (double b = -1; b < 64; b += 0.01) {
        EXPECT_GE(scenes::ringSharedSegments(b), 3) << b;
        EXPECT_LE(scenes::ringSharedSegments(b), 11) << b;
    }
    // All three results equal 7 minus the truncated swing: 7 + 2 = 9, 7 - 2 = 5 and 7 - 1 = 6.
    // Rounding down instead would give 10 for the first.
    EXPECT_EQ(scenes::ringSharedSegments(0.5), 9); // -2.61 truncates to -2
    EXPECT_EQ(scenes::ringSharedSegments(4.5), 5); // +2.61 truncates to 2
    EXPECT_EQ(scenes::ringSharedSegments(5.5), 6); // +1.08 truncates to 1
}

TEST(RingTunnel, BrightnessFadesAtSectionEnds)
{
    // The fades fit the cube of the part still left. Beat 176 is halfway from 160 to 192, 328
    // halfway from 320 to 336 and 397 halfway from 396 to 398, each giving 0.5^3 = 0.125. After
    // 398 the value stays 0 until 400 restores it.
    const std::pair<double, double> cases[] = {
        {100, 1}, {160, 1}, {176, 0.125}, {192, 1}, {320, 1}, {328, 0.125},
        {336, 1}, {396, 1}, {397, 0.125}, {398, 0}, {399.9, 0}, {400, 1},
    };
    for (const auto& [beat, f] : cases)
        EXPECT_NEAR(scenes::ringTunnelBrightness(beat), f, 1e-12) << "beat " << beat;
}

TEST(RingTunnel, BandsAreInvisibleAtTheStartOfEveryBeatAndGrowWithin)
{
    for (int i = 1; i <= 19; i += 2)
        for (double beat : {-1.0, 0.0, 59.0, 397.0})
            EXPECT_EQ(scenes::ringFade(beat, i), 1.0) << "beat " << beat << ", i " << i;
    // The opacity 1 - q is the part of the beat gone by, weighted by 0 to 1 with the
    // beat and the group.
    struct Case {
        double beat;
        int i;
        double opacity;
    } cases[] = {
        {59.25, 1, 0.09282661717966323}, {59.5, 1, 0.37053522696578134}, {59.75, 1, 0.7077107336825006},
        {59.5, 7, 0.25002132243800657},  {100.9, 9, 0.32268870346061723},
        {-0.5, 3, -0.2500009164898449}, // below beat 0 the part gone by takes the beat's sign
    };
    for (const Case& c : cases)
        EXPECT_NEAR(1 - scenes::ringFade(c.beat, c.i), c.opacity, 1e-12) << "beat " << c.beat << ", i " << c.i;
}

TEST(PulseRings, BrightnessFollowsTheGateAndTheRhythm)
{
    // Steps are half beats, with 160 at step 64. Beat 170.25 is 20.5 steps later, so it is step 84
    // with half of it gone, while 167.2 is 14.4 steps later, so step 78. At 191.75 a quarter beat
    // is left before 192, which matches the 0.25 raised to the fifth power.
    const std::pair<double, double> cases[] = {
        {100, 0.6},                     // untouched outside 160-192 and the gates
        {170.25, 0.6 * 0.125},          // step 84 = 2 x 42, (0.5)^3
        {167.2, 0.6},                   // step 78: no entry of 39
        {160, 0},                       // step 64 = 2 x 32 at its very start
        {191.75, 0.6 * std::pow(0.25, 5)}, // step 127 matches nothing; gate only
        {398.5, 0},
        {400, 0.6},
    };
    for (const auto& [beat, br] : cases)
        EXPECT_NEAR(scenes::pulseRingsBrightness(beat, 0.6), br, 1e-9) << "beat " << beat;
}

TEST(ZoomSwarm, CopyWindowFollowsTheTime)
{
    struct Case {
        int ms, first, end;
    };
    // The rows fit an end of 90 plus one copy per 150 ms, truncated, and a start 100 below the end
    // but never under 0. At 500 ms the end is 90 + 3 = 93 and the start is held at 0; at 30000 ms
    // they are 290 and 190.
    const Case cases[] = {{0, 0, 90}, {500, 0, 93}, {1500, 0, 100}, {30000, 190, 290}, {-3000, 0, 70}};
    for (const Case& c : cases) {
        const scenes::SwarmWindow w = scenes::swarmCopyWindow(c.ms);
        EXPECT_EQ(w.first, c.first) << c.ms;
        EXPECT_EQ(w.end, c.end) << c.ms;
    }
}

TEST(ZoomSwarm, LookAndCopyScaleFollowTheBeat)
{
    using scenes::SwarmLook;
    struct Case {
        double beat;
        SwarmLook look;
        bool enlarged, shrinking;
        float shrink;
    };
    const Case cases[] = {
        {-0.5, SwarmLook::envMap, false, false, 1}, {100, SwarmLook::envMap, true, false, 1},
        {191, SwarmLook::envMap, true, true, 0.125f}, {192, SwarmLook::envMap, true, false, 1},
        {325, SwarmLook::lit, false, false, 1},    {336, SwarmLook::envMap, true, false, 1},
        {400, SwarmLook::envMapAlt, true, false, 1}, {557.9, SwarmLook::envMapAlt, true, false, 1},
        {560, SwarmLook::lit, true, false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::swarmLook(c.beat), c.look) << c.beat;
        const scenes::SwarmCopyScale s = scenes::swarmCopyScale(c.beat);
        EXPECT_EQ(s.enlarged, c.enlarged) << c.beat;
        EXPECT_EQ(s.shrinking, c.shrinking) << c.beat;
        // The factor is compared only while shrinking, so the 1 in the other rows is a placeholder
        // that no check reads.
        if (c.shrinking) {
            EXPECT_FLOAT_EQ(s.shrink, c.shrink) << c.beat;
        }
    }
}

TEST(TileRings, SixtyTilesAroundTheScroll)
{
    struct Case {
        float beat;
        int first, end;
    };
    // The first tile fits -30 minus nine per beat, with the scroll truncated toward zero. At 100.3
    // the scroll is 902.7, giving -30 - 902 = -932; at -1 it is -9, giving -21.
    const Case cases[] = {{0, -30, 30}, {10, -120, -60}, {10.05f, -120, -60}, {-1, -21, 39}, {100.3f, -932, -872}};
    for (const Case& c : cases) {
        const scenes::TileRange r = scenes::tileRange(c.beat);
        EXPECT_EQ(r.first, c.first) << c.beat;
        EXPECT_EQ(r.end, c.end) << c.beat;
    }
}

TEST(FogTunnel, FrameValuesFollowTheBeat)
{
    struct Case {
        float beat;
        double tint, brightness, fogEnd;
        int grid;
        bool drawsGrid, rings;
    };
    // Ten beats past 160, a falling factor of about 0.883 times a slight swell of about 1.004
    // gives about 0.886. By 191.9 the falling factor is below zero, and the table expects a
    // brightness of 0 there, not a negative one.
    const double o170 = (1 - 1.2 * std::pow(10.0 / 32, 2)) * (std::pow(10 * 0.00625, 2) + 1);
    const Case cases[] = {
        {10, -1, 1, 250, 0, false, false},
        {32.5f, 0.125, std::pow(0.5 / 128, 2), 250 * 0.5 * 0.16666667, 0, false, false},
        {35.2f, -0.09375 * 0.2, std::pow(3.2 / 128, 2), 250 * 3.2 * 0.16666667, 3, true, false},
        {100, 0, std::pow(68.0 / 128, 2), 250, 7, true, false},
        {155, 0, std::pow(123.0 / 128, 2), 250 * (1 - 0.16666667), 5, true, false},
        {170, 0, o170, 250, 7, false, true},
        {191.9f, -0.09375 * 0.9, 0, 250, 7, false, true},
        {336, 1, 0, 250, 7, true, false},
        {397, 0, 0.125, 125, 4, true, false},
        {399, 0, 0, 1, 0, false, false},
        {400, 1, 1, 250, 7, true, true},
    };
    for (const Case& c : cases) {
        const scenes::FogTunnelFrame f = scenes::fogTunnelFrame(c.beat);
        // The tolerances leave room for float beats: near 191.9 neighbouring floats lie about
        // 0.000015 apart, and that error carries into the part of the beat gone by.
        EXPECT_NEAR(f.tint, c.tint, 1e-4) << c.beat;
        EXPECT_NEAR(f.brightness, c.brightness, 1e-6) << c.beat;
        EXPECT_NEAR(f.fogEnd, c.fogEnd, 1e-3) << c.beat;
        EXPECT_EQ(f.gridSize, c.grid) << c.beat;
        EXPECT_EQ(f.grid, c.drawsGrid) << c.beat;
        EXPECT_EQ(f.rings, c.rings) << c.beat;
    }
}

TEST(FogTunnel, ColourIsBlackBelowBeat32AndAt399)
{
    for (float beat : {-1.0f, 10.0f, 31.99f, 191.9f, 399.0f}) {
        const scenes::FogTunnelFrame f = scenes::fogTunnelFrame(beat);
        // Channels may fall below 0 as well as equal it, hence the one-sided check. The flash at
        // 400 goes above 1, so the colour is not clamped at that end either.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(f.fogColour[c], 0.0f) << beat;
    }
    const scenes::FogTunnelFrame flash = scenes::fogTunnelFrame(400);
    EXPECT_FLOAT_EQ(flash.fogColour[0], 1.0765f);
    EXPECT_FLOAT_EQ(flash.fogColour[2], 1.03675f);
    EXPECT_FALSE(scenes::fogTunnelFrame(31.99f).drawsAnything);
    EXPECT_TRUE(scenes::fogTunnelFrame(32).drawsAnything);
}

TEST(FogTunnel, SpinDirectionFollowsEightBeatBlocks)
{
    // The block is the beat divided by 8, rounded down, and an even block inside a spinning range
    // turns the sign positive. Beat 176 is in block 22 and gives +176; 337 is in the even block 42
    // but just past the range, so it stays negative.
    const std::pair<float, double> cases[] = {
        {100, -100},  // even block but outside the spinning ranges
        {168, -168},  // block 21 is odd
        {176, 176},   {336, 336}, // 336 is included
        {337, -337},  {400, 400}, {409, -409},
    };
    for (const auto& [beat, spin] : cases)
        EXPECT_EQ(scenes::fogTunnelFrame(beat).spin, spin) << beat;
}

TEST(SpinningMesh, PoseJumpsEveryTwoBeatsAndTiltsByTruncatedRemainders)
{
    const scenes::SpinningMeshPose p = scenes::spinningMeshPose(10.5f);
    // The 175 is 35 extra beats of spin for each of the 5 whole beat pairs in 10.5. Crossing beat
    // 12 adds a sixth pair, hence the jump of 35 x 11.25 = 393.75 below.
    EXPECT_DOUBLE_EQ(p.spin, 11.25 * (10.5 + 175));
    EXPECT_EQ(p.tiltZ, 0);
    EXPECT_EQ(p.tiltY, 1);
    EXPECT_EQ(p.tiltX, 4);
    // Beat -0.5 truncates to 0 and leaves no tilt, while -1 gives negative remainders, because in
    // C++ a remainder takes the sign of the dividend.
    const scenes::SpinningMeshPose early = scenes::spinningMeshPose(-0.5f);
    EXPECT_EQ(early.tiltZ + early.tiltY + early.tiltX, 0);
    const scenes::SpinningMeshPose start = scenes::spinningMeshPose(-1.0f);
    EXPECT_EQ(start.tiltZ, -3);
    EXPECT_EQ(start.tiltY, -1);
    EXPECT_EQ(start.tiltX, -6);
    const double jump = scenes::spinningMeshPose(12.0f).spin - scenes::spinningMeshPose(11.99f).spin;
    EXPECT_NEAR(jump, 393.75 + 11.25 * 0.01, 1e-3);
}

} // namespace
