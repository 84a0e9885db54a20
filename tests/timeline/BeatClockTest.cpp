// The beat clock and the per-frame quantities at their boundaries.
#include "timeline/BeatClock.h"

#include "tests/timeline/ScheduleTestSupport.h"

#include <gtest/gtest.h>

// Checks the step from show milliseconds to beats and the per-frame values derived from it, mainly
// where a rule changes. The numbers here fit three beats a second counted from -1: 400 ms gives
// 1.2 - 1 = 0.2, and 7000 ms gives 21 - 1 = 20. Other tests go from a beat to its millisecond with
// msAtBeat and step back by one to see the near side of an edge.
TEST(BeatClock, StartAndMusicStart)
{
    EXPECT_EQ(beatAt(0), -1.0f);
    EXPECT_EQ(beatAt(400), 0.2f);
    EXPECT_EQ(beatAt(7000), 20.0f);
}

TEST(BeatClock, EndingStartsAtBeat558)
{
    const int32_t first = msAtBeat(558.0);
    const FrameQuantities before = frameQuantities(first - 1);
    EXPECT_LT(before.beat, 558.0f);
    EXPECT_EQ(before.ending, 1.0f);
    EXPECT_EQ(before.sceneTime, first - 1);
    EXPECT_EQ(before.envelope, before.pulse);

    const FrameQuantities after = frameQuantities(first);
    EXPECT_GE(after.beat, 558.0f);
    // The scale jumps from 1 to about 1.05 at this beat, so scene time leaps ahead by a twentieth
    // instead of running on smoothly.
    EXPECT_NEAR(after.sceneTime, 1.05 * first, 0.001 * first);
    EXPECT_EQ(after.sceneTime, static_cast<int32_t>(static_cast<double>(first) * after.ending));
    EXPECT_NEAR(after.envelope, 1.0 - 0.5 * 1.05, 1e-3);
}

TEST(BeatClock, SceneTimeIsZeroFromBeat562)
{
    for (double b : {562.0, 580.0, 606.0, 5000.0}) {
        const FrameQuantities q = frameQuantities(msAtBeat(b));
        EXPECT_EQ(q.sceneTime, 0) << b;
        EXPECT_EQ(q.ending, 0.0f) << b;
        EXPECT_EQ(q.envelope, 1.0f) << b;
    }
    // The scale is still about 0.05 in the last millisecond before beat 562, and drops to 0 from
    // there.
    const FrameQuantities late = frameQuantities(msAtBeat(562.0) - 1);
    EXPECT_NEAR(late.ending, 0.05, 1e-3);
    EXPECT_GT(late.sceneTime, 0);
}

TEST(BeatClock, BeatNumberAndOddTruncateTowardZero)
{
    struct Case {
        int32_t ms;
        int32_t n;
        bool odd;
    };
    // Rounding down would give -1, -2 and -3 for the first three rows, so they tell truncation
    // from flooring.
    const Case cases[] = {
        {167, 0, false},     // B ~ -0.499
        {-167, -1, false},   // B ~ -1.501: remainder -1, not odd
        {-500, -2, false},   // B = -2.5
        {833, 1, true},      // B ~ 1.499
        {1334, 3, true},     // B ~ 3.002
        {msAtBeat(398.1), 398, false},
        {msAtBeat(399.2), 399, true},
    };
    for (const Case& c : cases) {
        const FrameQuantities q = frameQuantities(c.ms);
        EXPECT_EQ(q.beatNumber, c.n) << c.ms;
        EXPECT_EQ(q.odd, c.odd) << c.ms;
    }
}

TEST(BeatClock, FracAndPulseKeepTheSignOfTheBeat)
{
    // The beat number is -2, so the fraction is -2.5 + 2 = -0.5, and 1 minus that makes a pulse
    // above 1.
    const FrameQuantities q = frameQuantities(-500); // B = -2.5
    EXPECT_EQ(q.beat, -2.5f);
    EXPECT_EQ(q.frac, -0.5f);
    EXPECT_EQ(q.pulse, 1.5f);
    EXPECT_EQ(q.envelope, 1.5f);
}

TEST(BeatClock, TileFadeByRange)
{
    struct Case {
        double beat;
        float fade;
    };
    // The values between beats 160 and 192 fit 0.1 + 0.9 * t * t with t = (beat - 160) / 32: beat
    // 176 has t = 0.5, hence 0.325.
    const Case cases[] = {
        {-1.0, 1.0f}, {31.99, 1.0f}, {32.0, 0.1f}, {159.99, 0.1f}, {160.0, 0.1f},
        {176.0, 0.325f}, {191.0, 0.944629f}, {192.0, 1.0f}, {600.0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(frameQuantities(msAtBeat(c.beat)).tileFade, c.fade, 2e-4) << c.beat;
}
