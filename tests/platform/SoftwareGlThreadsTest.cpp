// The software rasterizer's thread count for a process pinned to some of the cores.
#include "platform/sdl/SoftwareGlThreads.h"

#include <gtest/gtest.h>

TEST(SoftwareGlThreads, TwiceThePinnedCoresAndTheDefaultOtherwise)
{
    struct Case {
        int usable, machine, threads;
    } cases[] = {
        {15, 15, 0}, // the whole machine: llvmpipe's own count
        {2, 15, 4},  {1, 15, 2}, {6, 15, 12}, {8, 15, 15}, // never more than the machine has
        {0, 15, 0},  {2, 0, 0},  {4, 2, 0},               // readings that make no sense
    };
    for (const Case& c : cases)
        EXPECT_EQ(softwareGlThreads(c.usable, c.machine), c.threads) << c.usable << " of " << c.machine;
}
