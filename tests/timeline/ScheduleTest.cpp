// The scene schedule: which calls a frame makes, in which order, with which arguments.
#include "timeline/Schedule.h"

#include "tests/timeline/ScheduleTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using Op = CallOp;
using Layer = FrameLayer;

// Each test has planAtBeat or planFrame plan one frame, picks out the calls of interest with
// callsOf or opsOf, and checks their number, order, slots and arguments. Nothing is drawn: the
// plan is plain data. A requested beat passes through msAtBeat before planning, so most expected
// values are recomputed from the beat, envelope and pulse in the plan's own q, not from the
// literal. Many tests walk a table of beats placed on both sides of a range's edge, and print the
// beat when a row fails.
TEST(Schedule, SceneLayersInTheirFixedOrder)
{
    // A busy odd beat: every 3D layer but the tile rings, three pulse-ring calls.
    const FramePlan plan = planAtBeat(465.2);
    // The filter relies on the order in which FrameLayer declares its values: whatever compares at
    // or below beatFlashes counts as a scene layer. A layer inserted before it would join this
    // list.
    std::vector<Op> scene;
    for (const ScheduledCall& c : plan)
        if (c.layer <= Layer::beatFlashes)
            scene.push_back(c.op);
    const std::vector<Op> expected = {Op::fogTunnel, Op::spinningMesh, Op::ringTunnel, Op::pulseRings,
                                      Op::pulseRings, Op::pulseRings, Op::zoomSwarm, Op::beatFlashes};
    EXPECT_EQ(scene, expected);

    // The three ring calls share one scene time but run on different clocks: the first at normal
    // speed, the second 2.5 times as fast, the third backwards from 16000000. The products are
    // formed in double and cut to whole numbers last.
    const int32_t o = plan.q.sceneTime;
    const std::vector<ScheduledCall> rings = callsOf(plan, Layer::pulseRings);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].time, o);
    EXPECT_EQ(rings[0].value[0], 1.0f);
    EXPECT_EQ(rings[1].time, static_cast<int32_t>(o * 2.5));
    EXPECT_EQ(rings[2].time, static_cast<int32_t>(16000000 - 1.5 * o));
    // At beat 465.2 this is (1.2 / 64)^7, about 8e-13. EXPECT_FLOAT_EQ compares relative to the
    // value's size, so even a number this small is really checked; a fixed tolerance would accept
    // 0.
    const float g = static_cast<float>(std::pow((plan.q.beat - 464.0) / 64.0, 7));
    EXPECT_FLOAT_EQ(rings[1].value[0], g);
    EXPECT_FLOAT_EQ(rings[2].value[0], g);
    EXPECT_EQ(callsOf(plan, Layer::spinningMesh)[0].time, o + 5000);
}

TEST(Schedule, SpinningMeshWindowsComeBeforeTheOddBeatRule)
{
    struct Case {
        double beat;
        bool drawn;
        double factor; // of O, or 0 for O + 5000
        bool swarm;
    };
    // Beats 398 and 399 use the multiplied clocks in part of the beat and draw nothing in the
    // rest, whether the beat is even or odd. Beat 397.5 is odd yet draws neither layer, and 335.5
    // shows the swarm without the mesh, so the two must be checked apart.
    const Case cases[] = {
        {398.1, true, 2.0, true},  {398.3, false, 0, false}, {398.6, true, 2.5, true},
        {399.2, true, 3.0, true},  {399.6, false, 0, false}, {397.5, false, 0, false},
        {337.5, true, 0, true},    {338.5, false, 0, false}, {401.0, true, 0, true},
        {335.5, false, 0, true},
    };
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        const std::vector<ScheduledCall> spin = callsOf(plan, Layer::spinningMesh);
        ASSERT_EQ(spin.size(), c.drawn ? 1u : 0u) << c.beat;
        EXPECT_EQ(callsOf(plan, Layer::zoomSwarm).size(), c.swarm ? 1u : 0u) << c.beat;
        if (!c.drawn)
            continue;
        const int32_t o = plan.q.sceneTime;
        // A factor of 0 is a marker and not a multiplier: it selects the offset clock. Rows that
        // draw no mesh also hold 0, but the loop has moved on before reaching this line.
        const int32_t expected = c.factor == 0 ? o + 5000 : static_cast<int32_t>(o * c.factor);
        EXPECT_EQ(spin[0].time, expected) << c.beat;
    }
}

TEST(Schedule, PulseRingsByRange)
{
    struct Case {
        double beat;
        size_t calls;
        double brightness; // of the first call
    };
    // Beats 96 and 366 both stand halfway up a ramp: 0.02 x 0.5^7 = 0.00015625. The tolerance of
    // 1e-5 used below is small enough to tell that from no brightness at all.
    const Case cases[] = {
        {-0.5, 1, 1.0},
        {31.9, 1, 1.0},
        {96.0, 1, 0.02 * std::pow(0.5, 7)},
        {200.0, 0, 0},
        {366.0, 1, 0.02 * std::pow(0.5, 7)},
        {397.0, 0, 0},
        {420.0, 1, 1.0},
        {558.0, 1, 1.0},
    };
    for (const Case& c : cases) {
        const std::vector<ScheduledCall> rings = callsOf(planAtBeat(c.beat), Layer::pulseRings);
        ASSERT_EQ(rings.size(), c.calls) << c.beat;
        // Rows without calls have no first element to read, so their brightness of 0 is only a
        // filler.
        if (c.calls) {
            EXPECT_NEAR(rings[0].value[0], c.brightness, 1e-5) << c.beat;
        }
    }
}

TEST(Schedule, PulseRingsFadeOutInBeat191)
{
    const FramePlan plan = planAtBeat(191.5);
    // Worked through for 191.5: w = 159.5 / 128 = 1.246 and v = 31.5 / 32 = 0.984, so the sum is
    // about 0.131 + 0.242 = 0.373. Half of beat 191 has passed, and the cubed fade multiplies that
    // by 0.5^3 = 0.125.
    const double b = plan.q.beat;
    const double w = (b - 32) / 128, v = (b - 160) / 32;
    const double h = std::min(0.035 * std::pow(w, 6) + 0.25 * v * v, 1.0) * (1 - (b - 191)) * (1 - (b - 191))
        * (1 - (b - 191));
    const std::vector<ScheduledCall> rings = callsOf(plan, Layer::pulseRings);
    ASSERT_EQ(rings.size(), 2u);
    // The literal numbers check the formula above independently, so an error made alike in the
    // test's expression and in the schedule would still show.
    EXPECT_NEAR(rings[0].value[0], 0.3733 * 0.125, 1e-3);
    EXPECT_FLOAT_EQ(rings[0].value[0], static_cast<float>(h));
    // The second ring runs at double time and is dimmed once more by v, so it grows in over the
    // section and shares the first ring's fade at the end.
    EXPECT_EQ(rings[1].time, 2 * plan.q.sceneTime);
    EXPECT_FLOAT_EQ(rings[1].value[0], static_cast<float>(v * h));

    // Early in the section the sum is capped at 1 only when it exceeds it; it never does before 191.
    const std::vector<ScheduledCall> mid = callsOf(planAtBeat(176.0), Layer::pulseRings);
    // At 176, w = 1.125 and v = 0.5, giving about 0.071 + 0.0625 = 0.133. No fade factor applies
    // yet.
    EXPECT_NEAR(mid[0].value[0], 0.035 * std::pow(1.125, 6) + 0.25 * 0.25, 1e-4);
}

TEST(Schedule, TileRingsTakeTheBeatAndTheFade)
{
    struct Case {
        double beat;
        bool drawn;
    };
    // The ranges are half open: 31.9 draws and 32 does not, 191.9 draws and 192 does not. The
    // layer also stays on before beat 0 and at the closing beat 606.
    const Case cases[] = {{-1, true}, {31.9, true}, {32, false}, {96, true}, {191.9, true}, {192, false},
                          {256, true}, {336, false}, {495.9, false}, {496, true}, {606, true}};
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        const std::vector<ScheduledCall> tiles = callsOf(plan, Layer::tileRings);
        ASSERT_EQ(tiles.size(), c.drawn ? 1u : 0u) << c.beat;
        if (c.drawn) {
            // Exact comparison is meant here: the beat and the fade have to arrive unscaled and
            // unrounded.
            EXPECT_EQ(tiles[0].value[0], plan.q.beat);
            EXPECT_EQ(tiles[0].value[1], plan.q.tileFade);
        }
    }
}

TEST(Schedule, BeatFlashStrengths)
{
    struct Case {
        double beat;
        bool drawn;
        double strength;
    };
    // A flash lasts for its whole beat, so 32.5 draws and 33.0 does not. Row 330 lies in a decay
    // counted from 320: 0.047 x (1 - 10/16)^2 = 0.047 x 0.140625, about 0.0066.
    const Case cases[] = {
        {31.9, false, 0},   {32.5, true, 0.047},  {33.0, false, 0},  {96.0, true, 0.047},
        {159.9, true, 0.047}, {160.0, false, 0},  {192.0, true, 0.047},
        {330.0, true, 0.47 * 0.1 * (1 - 10.0 / 16) * (1 - 10.0 / 16)},
        {336.5, true, 0.047}, {337.0, false, 0},  {399.9, false, 0}, {562.9, true, 0.047},
        {563.0, false, 0},
    };
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        const std::vector<ScheduledCall> flashes = callsOf(plan, Layer::beatFlashes);
        ASSERT_EQ(flashes.size(), c.drawn ? 1u : 0u) << c.beat;
        if (c.drawn) {
            EXPECT_EQ(flashes[0].value[0], plan.q.beat) << c.beat;
            EXPECT_NEAR(flashes[0].value[1], c.strength, 2e-5) << c.beat;
        }
    }
}

TEST(Schedule, ImageLayer)
{
    // The layer has three faces: one faint call with slot 12 at first, two strong calls with slot
    // 13 in beat 192, and one faint call again in the later section. All of them scale with the
    // square of the envelope.
    const FramePlan early = planAtBeat(96.0);
    const double e = early.q.envelope;
    std::vector<ScheduledCall> image = callsOf(early, Layer::imageLayer);
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0].slot, 12);
    EXPECT_NEAR(image[0].value[0], 0.2 * 0.25 * e * e, 1e-5);

    const FramePlan mouth = planAtBeat(192.5);
    image = callsOf(mouth, Layer::imageLayer);
    ASSERT_EQ(image.size(), 2u);
    for (const ScheduledCall& c : image) {
        EXPECT_EQ(c.slot, 13);
        EXPECT_FLOAT_EQ(c.value[0], static_cast<float>(0.95 * mouth.q.envelope * mouth.q.envelope));
    }
    // This search covers the whole plan and not just the image layer, so it proves only that some
    // wave overlay accompanies the two image calls.
    bool waves = false;
    for (const ScheduledCall& c : mouth)
        waves = waves || c.op == Op::overlayWave;
    EXPECT_TRUE(waves);

    const FramePlan second = planAtBeat(366.0);
    image = callsOf(second, Layer::imageLayer);
    ASSERT_EQ(image.size(), 1u);
    // Around beat 366 the ramp is (30 / 60)^4 = 0.0625, so the alpha is at most 0.0125 before the
    // envelope. The sine term moves the result between half and full strength.
    const double b = second.q.beat, se = second.q.envelope;
    EXPECT_NEAR(image[0].value[0], 0.2 * se * se * std::pow((b - 336) / 60, 4) * (0.75 + 0.25 * std::sin(4.226312 * b)), 1e-6);

    // 31.9, 160.0 and 193.0 sit right at the edges of the earlier ranges; the other beats lie in
    // sections without the layer.
    for (double none : {31.9, 160.0, 193.0, 300.0, 396.0, 401.0, 600.0})
        EXPECT_TRUE(callsOf(planAtBeat(none), Layer::imageLayer).empty()) << none;
}

TEST(Schedule, RedImageLayer)
{
    struct Case {
        double beat;
        bool drawn;
        double t; // alpha = t x (0.9 + 0.1 sin(11.837751664 B))
    };
    // The t values follow squares over twelve beats: (-1/12)^2 = 1/144, (6/12)^2 = 0.25, and on
    // the way out 1 - (6/12)^2 = 0.75. From 606 on the alpha stays at 0 but the call is still
    // made, so drawn remains true at 900.
    const Case cases[] = {
        {-1.0, true, 1.0 / 144}, {6.0, true, 0.25},   {20.0, true, 1.0},  {42.0, true, 0.75},
        {47.99, true, 0.0},      {48.0, false, 0},    {300.0, false, 0},  {557.99, false, 0},
        {564.0, true, 0.25},     {600.0, true, 0.75}, {606.0, true, 0.0}, {900.0, true, 0.0},
    };
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        const std::vector<ScheduledCall> red = callsOf(plan, Layer::redImage);
        ASSERT_EQ(red.size(), c.drawn ? 1u : 0u) << c.beat;
        if (!c.drawn)
            continue;
        EXPECT_EQ(red[0].slot, 18);
        // The sine factor lies between 0.8 and 1, so it can dim the image but never hide it.
        EXPECT_NEAR(red[0].value[0], c.t * (0.9 + 0.1 * std::sin(11.837751664 * plan.q.beat)), 2e-3) << c.beat;
    }
}

TEST(Schedule, EarlyGlowStackSquaresItsAlpha)
{
    const FramePlan plan = planAtBeat(20.0);
    const std::vector<ScheduledCall> glow = callsOf(plan, Layer::glowStack);
    ASSERT_EQ(glow.size(), 6u);
    // The start is 20 / 32 = 0.625 in slot 9. Each lower slot squares the alpha before it:
    // 0.390625 in slot 8, about 0.153 in slot 7, and so on down to slot 4.
    double a = 0.625;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(glow[i].op, Op::overlayAdditive);
        EXPECT_EQ(glow[i].slot, 9 - i);
        EXPECT_FLOAT_EQ(glow[i].value[0], static_cast<float>(a));
        a *= a;
    }
    EXPECT_TRUE(callsOf(plan, Layer::flicker).empty());
}

TEST(Schedule, NegativeBeatsPassTheirValuesOn)
{
    // Times before the start are not clamped: -3000 ms reaches the scene calls as it is. The first
    // glow alpha is -10 / 32 = -0.3125, and squaring makes the second one positive, 0.09765625.
    const FramePlan plan = planFrame(-3000); // B = -10
    EXPECT_EQ(plan.q.beat, -10.0f);
    EXPECT_EQ(plan.calls[0].op, Op::fogTunnel);
    EXPECT_EQ(plan.calls[0].time, -3000);
    const std::vector<ScheduledCall> glow = callsOf(plan, Layer::glowStack);
    ASSERT_EQ(glow.size(), 6u);
    EXPECT_FLOAT_EQ(glow[0].value[0], -0.3125f);
    EXPECT_FLOAT_EQ(glow[1].value[0], 0.09765625f);
    const std::vector<ScheduledCall> tiles = callsOf(plan, Layer::tileRings);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].value[0], -10.0f);
    EXPECT_EQ(callsOf(plan, Layer::pulseRings)[0].time, -3000);
}

TEST(Schedule, GlowStackFromBeat32)
{
    // In beat 32: alpha, its echo and three waves for slots 3-5; alpha and echo for 6-9.
    const FramePlan plan = planAtBeat(32.25);
    const double b = plan.q.beat;
    const std::vector<ScheduledCall> glow = callsOf(plan, Layer::glowStack);
    // The calls come slot by slot, which fixes the indices used below: 0 to 4 belong to slot 3, 5
    // to 9 to slot 4, 10 to 14 to slot 5, and 15 to 22 to the pairs of slots 6 to 9. That makes 15
    // + 8 = 23.
    ASSERT_EQ(glow.size(), 3u * 5 + 4u * 2);
    EXPECT_EQ(glow[0].slot, 3);
    EXPECT_NEAR(glow[0].value[0], std::pow(b / 192, 3), 1e-7);
    EXPECT_NEAR(glow[1].value[0], 0.5 * std::pow(b / 192, 3), 1e-7);
    // The sine keeps the amplitude between about 0.004 and 2.01, so it never reaches 0 or turns
    // negative.
    const float amp = static_cast<float>(2.01 * (0.501 + 0.499 * std::sin(0.3927 * b)));
    const float w = plan.q.pulse * plan.q.pulse; // beat 32 is the first of a group of four
    // Two waves reuse the slot of their alpha; the third takes a slot of its own, at a quarter of
    // the weight. For the slot 5 group that third slot is 19, checked at index 14.
    const int32_t slots[] = {3, 3, 17};
    const double phases[] = {91, 17, 13};
    for (int k = 0; k < 3; ++k) {
        const ScheduledCall& c = glow[2 + k];
        EXPECT_EQ(c.op, Op::overlayWave);
        EXPECT_EQ(c.slot, slots[k]);
        EXPECT_FLOAT_EQ(c.value[0], k == 2 ? 0.25f * w : w);
        EXPECT_FLOAT_EQ(c.value[1], amp);
        EXPECT_EQ(c.value[2], 50.0f);
        EXPECT_FLOAT_EQ(c.value[3], static_cast<float>(phases[k] * b));
    }
    EXPECT_EQ(glow[5].slot, 4);
    EXPECT_NEAR(glow[5].value[0], std::pow(b / 192, 2), 1e-7);
    EXPECT_EQ(glow[10].slot, 5);
    EXPECT_EQ(glow[10].value[0], 1.0f);
    EXPECT_EQ(glow[14].slot, 19);
    EXPECT_EQ(glow.back().slot, 9);
}

TEST(Schedule, GlowEchoAndWaveRanges)
{
    struct Case {
        double beat;
        size_t calls;
        double echo3; // the second alpha of slot 3 (0: no echo)
    };
    // The counts are sums over seven slots: 7 alphas, 7 more when there are echoes, and 9 waves
    // when slots 3 to 5 have them. So 14 is alpha and echo, 16 is alpha and waves, 23 is all
    // three. At 321 the alpha of 1.25 is not capped, so its echo is 0.625.
    const Case cases[] = {
        {100.0, 14, 0.5 * std::pow(100.0 / 192, 3)},
        {176.0, 14, 0.5 * 0.25},   // u = (1 - V)^2
        {160.5, 23, 0.5 * std::pow(0.984375, 2)},
        {250.0, 7 + 9, 0},         // waves, no echo
        {321.0, 14, 0.625},        // u = 1.25
        {380.0, 14, 0.5 * std::pow(44.0 / 64, 3)},
        {450.0, 7 + 9, 0},
        {599.9, 14 + 9, 0.5},
        {600.0, 14, 0.5},
    };
    for (const Case& c : cases) {
        const std::vector<ScheduledCall> glow = callsOf(planAtBeat(c.beat), Layer::glowStack);
        ASSERT_EQ(glow.size(), c.calls) << c.beat;
        if (c.echo3 != 0) {
            EXPECT_EQ(glow[1].slot, 3);
            EXPECT_EQ(glow[1].op, Op::overlayAdditive);
            EXPECT_NEAR(glow[1].value[0], c.echo3, 2e-4) << c.beat;
        } else {
            // Without an echo the first wave moves up to index 1, directly behind the alpha of
            // slot 3.
            EXPECT_EQ(glow[1].op, Op::overlayWave) << c.beat;
        }
    }
}

TEST(Schedule, WaveWeightFollowsThePulseOrHalfBeats5And6)
{
    struct Case {
        double beat;
        double v;
    };
    // Here n is the whole beat and k the number of half beats, modulo 8. The second decay spans k
    // = 5 and 6, one beat long but starting on the half beat: 1 at 202.5, 0.75 at 202.75, 0.25 at
    // 203.25, gone at 203.5.
    const Case cases[] = {
        {200.25, 0.75},  // n = 200, n mod 4 = 0: the pulse
        {201.25, 0.0},   // k = 2
        {202.5, 1.0},    // k = 405 mod 8 = 5: 1 - fmod(203, 1)
        {202.75, 0.75},  // k = 5
        {203.25, 0.25},  // k = 406 mod 8 = 6: 1 - fmod(203.75, 1)
        {203.5, 0.0},    // k = 7
    };
    for (const Case& c : cases) {
        const std::vector<ScheduledCall> glow = callsOf(planAtBeat(c.beat), Layer::glowStack);
        // These beats have no echo, so index 1 is the first wave. Its weight is the square of v.
        ASSERT_EQ(glow[1].op, Op::overlayWave);
        EXPECT_NEAR(glow[1].value[0], c.v * c.v, 6e-3) << c.beat;
    }
}

TEST(Schedule, FlickerOnOddBeats)
{
    struct Case {
        double beat;
        bool drawn;
    };
    // Being odd is not enough: 31.5, 161.5, 189.5, 321.5, 397.5 and 557.5 are odd beats outside
    // the flicker's ranges, while 34.5 is an even beat inside one.
    const Case cases[] = {{31.5, false}, {33.5, true},  {34.5, false}, {159.5, true}, {161.5, false},
                          {189.5, false}, {191.5, true}, {319.5, true}, {321.5, false}, {337.5, true},
                          {397.5, false}, {401.5, true}, {555.5, true}, {557.5, false}};
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        const std::vector<ScheduledCall> flicker = callsOf(plan, Layer::flicker);
        ASSERT_EQ(flicker.size(), c.drawn ? 4u : 0u) << c.beat;
        if (!c.drawn)
            continue;
        const float e = static_cast<float>(2.0 * plan.q.envelope * plan.q.envelope);
        // Calls 1 and 3 pair 0.02 with 80 and the other two swap them. The last column is a
        // multiplier for the beat and not an argument itself, so the inner loop stops after three
        // values.
        const float expected[4][4] = {{e, 0.02f, 80, 11}, {e, 80, 0.02f, 21}, {e, 0.02f, 80, 71}, {e, 80, 0.02f, 51}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(flicker[k].slot, 2);
            for (int a = 0; a < 3; ++a)
                EXPECT_FLOAT_EQ(flicker[k].value[a], expected[k][a]);
            EXPECT_FLOAT_EQ(flicker[k].value[3], static_cast<float>(expected[k][3] * plan.q.beat));
        }
    }
}

TEST(Schedule, InvertedOverlayHalfBeats)
{
    struct Case {
        double beat;
        bool drawn;
    };
    // Counted in half beats modulo 8, 33.5 is 67 mod 8 = 3 and draws, while 193.5 is 387 mod 8 = 3
    // and does not: the pattern depends on the section. 160.0, 556.0 and 20.0 have remainder 0 and
    // are ruled out by their range alone.
    const Case cases[] = {
        {32.0, true},   {33.5, true},  {34.0, false}, {34.5, true},  {35.5, false}, {160.0, false},
        {192.0, true},  {193.5, false}, {194.5, true}, {336.0, true}, {337.5, true}, {398.0, false},
        {400.0, true},  {555.5, false}, {556.0, false}, {20.0, false},
    };
    for (const Case& c : cases) {
        const std::vector<ScheduledCall> inv = callsOf(planAtBeat(c.beat), Layer::invertedOverlay);
        ASSERT_EQ(inv.size(), c.drawn ? 1u : 0u) << c.beat;
        if (c.drawn) {
            EXPECT_EQ(inv[0].slot, 24);
            EXPECT_EQ(inv[0].value[0], 1.0f);
        }
    }
}

TEST(Schedule, FreezeFrameHoldsTheFirstFourBeatsOfEachBlock)
{
    struct Case {
        double beat;
        bool held;
        double m;
    };
    // The strength is (1 - r / 4)^2 with r the beats since the block began: 34.0 gives 0.5^2 =
    // 0.25 and 35.9 gives 0.025^2 = 0.000625. Before beat 0 the remainder stays negative, so -0.5
    // counts as held and gives 1.125^2.
    const Case cases[] = {
        {31.9, false, 0.0}, {32.0, true, 1.0}, {34.0, true, 0.25}, {35.9, true, 0.000625},
        {36.0, false, 0.0}, {64.0, true, 1.0}, {-0.5, true, 1.125 * 1.125},
    };
    for (const Case& c : cases) {
        const FramePlan plan = planAtBeat(c.beat);
        EXPECT_EQ(plan.freezeHeld, c.held) << c.beat;
        const std::vector<ScheduledCall> freeze = callsOf(plan, Layer::freezeFrame);
        // The call is planned even when nothing is held; its strength is then 0.
        ASSERT_EQ(freeze.size(), 1u);
        EXPECT_EQ(freeze[0].op, Op::overlayAdditiveFrame);
        EXPECT_EQ(freeze[0].slot, 23);
        EXPECT_NEAR(freeze[0].value[0], c.m, 2e-3) << c.beat;
    }
}

TEST(Schedule, OverlaysCloseWithFreezeThenMirror)
{
    const FramePlan plan = planAtBeat(337.5);
    const std::vector<Op> ops = opsOf(plan);
    // The checks below count back from the end, so a shorter plan has to stop the test here.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[ops.size() - 3], Op::overlayInvertFrame);
    EXPECT_EQ(ops[ops.size() - 2], Op::overlayAdditiveFrame);
    EXPECT_EQ(ops.back(), Op::mirrorTiles);
    EXPECT_EQ(plan.calls[plan.callCount - 1].slot, 23);
    for (double none : {336.5, 335.5, 397.5})
        EXPECT_NE(opsOf(planAtBeat(none)).back(), Op::mirrorTiles) << none;
}

TEST(Schedule, QuitFromBeat606)
{
    // The limit is exact to the millisecond: one before it the show goes on, and from it onwards
    // each frame asks to quit.
    const int32_t end = msAtBeat(606.0);
    EXPECT_FALSE(planFrame(end - 1).quit);
    EXPECT_TRUE(planFrame(end).quit);
    EXPECT_TRUE(planFrame(1000000).quit);
    // The last frame is still planned in full.
    EXPECT_EQ(planFrame(end).calls[0].op, Op::fogTunnel);
}
