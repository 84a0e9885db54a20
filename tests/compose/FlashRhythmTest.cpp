// The flash tables: which entries fire, how bright, how far each copy turns.
#include "compose/FlashRhythm.h"

#include <gtest/gtest.h>

TEST(FlashRhythm, TablesAndTheirStartBeats)
{
    struct Case {
        float beat;
        int count;
        double alpha;
    };
    // The rows from 192 on fit p = 2 x (beat - 192): 194.25 gives 4.5, whose fraction 0.5 times
    // 0.3 is the alpha, and 194.5 gives 5, where the entry has ended.
    const Case cases[] = {
        {95.99f, 0, 0},
        {96.0f, 1, 0.0},
        {128.25f, 19, 0.5 * 0.8666 * 0.3},
        {129.0f, 0, 0},
        {160.0f, 1, 0.0},
        {160.49f, 1, 0.98 * 0.3},
        {192.25f, 1, 0.5 * 0.3},
        {192.75f, 0, 0},
        {193.5f, 0, 0},
        {194.25f, 1, 0.5 * 0.3},  // entry 2 fires on p in [4, 5)
        {194.5f, 0, 0},
    };
    for (const Case& c : cases) {
        const FlashRhythm r = flashRhythm(c.beat, 1.0f);
        ASSERT_EQ(r.count, c.count) << c.beat;
        for (int i = 0; i < r.count; ++i)
            EXPECT_NEAR(r.alpha[i], c.alpha, 2e-4) << c.beat;
    }
    // The second argument scales the alpha, so the tolerance is tighter for the smaller value.
    EXPECT_NEAR(flashRhythm(160.49f, 0.047f).alpha[0], 0.98 * 0.3 * 0.047, 2e-5);
}

TEST(FlashRhythm, CopiesTurnAtTheirOwnRates)
{
    const FlashRhythm r = flashRhythm(196.0f, 1.0f); // s = fmod(24.5, 1) = 0.5
    // One s drives all seven copies, and angles beyond a full turn, such as -630, are left
    // unwrapped.
    const float expected[7] = {-90, 45, 0, -225, -630, 405, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(r.angle[i], expected[i]) << i;
}
