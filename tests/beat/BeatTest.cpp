// The beat both ways, where the show lives and far from it.
#include "beat/Beat.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr int32_t firstMs = std::numeric_limits<int32_t>::min();
constexpr int32_t lastMs = std::numeric_limits<int32_t>::max();

TEST(Beat, ShowTimesGiveTheirBeats)
{
    struct Case {
        int32_t ms;
        float beat;
    };
    const Case cases[] = {{0, -1.0f}, {400, 0.2f}, {7000, 20.0f}, {20000, 59.0f}, {-1000, -4.0f}, {107000, 320.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(beatAt(c.ms), c.beat) << c.ms;
        EXPECT_EQ(beatOf(c.ms), c.beat) << c.ms;
    }
    // The pulse rings' far-off time must not overflow.
    EXPECT_NEAR(beatOf(16000000), 47999.0f, 0.01f);
}

TEST(Beat, TheClockAndTheScenesAgreeUntilTheTimeOutgrowsAFloat)
{
    constexpr int32_t exact = 1 << 24;
    for (int32_t ms = -exact; ms <= exact; ms += 7)
        ASSERT_EQ(beatAt(ms), beatOf(ms)) << ms;
    EXPECT_EQ(beatAt(exact + 1), beatOf(exact));
    EXPECT_NE(beatAt(exact + 1), beatOf(exact + 1));
}

TEST(Beat, MsAtBeatIsTheFirstMillisecondThatReachesIt)
{
    struct Case {
        double beat;
        int32_t ms;
    };
    // 0.11 as a float lies below 0.11, and 370 ms is exactly that float: the
    // clock's own beat decides. 606 is the show's end.
    const Case cases[] = {
        {-1.0, 0}, {0.2, 400}, {20.0, 7000}, {0.11, 370}, {606.0, 202334}, {-4.0, -1000}, {1e12, lastMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msAtBeat(c.beat), c.ms) << c.beat;
    for (double beat : {-4.5, -0.001, 32.5, 557.99, 558.0, 5000.0, double(beatAt(2000000000)), -1e12}) {
        const int32_t ms = msAtBeat(beat);
        EXPECT_GE(beatAt(ms), float(beat)) << beat;
        if (ms != firstMs) {
            EXPECT_LT(beatAt(ms - 1), float(beat)) << beat;
        }
    }
}

TEST(Beat, RangesHoldTheirLowerBoundOnly)
{
    EXPECT_TRUE(within(32.0, 32.0, 160.0));
    EXPECT_TRUE(within(159.999, 32.0, 160.0));
    EXPECT_FALSE(within(160.0, 32.0, 160.0));
    EXPECT_FALSE(within(31.999, 32.0, 160.0));
    EXPECT_TRUE(within(-1.0, -1.0, 0.0));
    EXPECT_FALSE(within(0.0, -1.0, 0.0));
}

} // namespace
