// The predictor's weight adaptation: which weight moves, and its bounds.
#include "data/AudioPredictor.h"

#include <gtest/gtest.h>

TEST(AudioPredictor, WeightMovesByTheSmallestErrorSumWithinItsBounds)
{
    struct Case {
        int smallest;  // index of the smallest error sum
        int32_t before; // the weight it concerns
        int32_t after;
    } cases[] = {
        {1, 0, -1},   {2, 0, 1},    {1, -16, -17}, {1, -17, -17}, {2, 15, 16},
        {2, 16, 16},  {2, -17, -16}, {1, 16, 15},  {0, 5, 5},
    };
    for (int weight = 0; weight < 5; ++weight) {
        for (const Case& c : cases) {
            AudioChannel v{};
            int32_t* k[5] = {&v.k1, &v.k2, &v.k3, &v.k4, &v.k5};
            *k[weight] = c.before;
            for (uint32_t& d : v.dif)
                d = 1000;
            int index = c.smallest == 0 ? 0 : 2 * weight + c.smallest;
            v.dif[index] = 10;
            v.byteCount = 31; // the next byte is the 32nd
            int32_t channelDelta = 0;
            decodeAudio(v, channelDelta, 0); // a zero delta adds nothing to the sums
            EXPECT_EQ(*k[weight], c.after) << "weight " << weight + 1 << " index " << index << " from " << c.before;
            for (uint32_t d : v.dif)
                EXPECT_EQ(d, 0u);
        }
    }
}

TEST(AudioPredictor, TiesKeepTheFirstSmallestSum)
{
    AudioChannel v{};
    for (uint32_t& d : v.dif)
        d = 1000;
    v.dif[4] = v.dif[2] = 7; // index 2 comes first: K1 grows, K2 stays
    v.byteCount = 31;
    int32_t channelDelta = 0;
    decodeAudio(v, channelDelta, 0);
    EXPECT_EQ(v.k1, 1);
    EXPECT_EQ(v.k2, 0);
}
