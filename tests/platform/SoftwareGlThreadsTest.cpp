// The software rasterizer's thread count for a process pinned to some of the cores, and for renderers side by side.
#include "platform/SoftwareGlThreads.h"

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

// Renderers side by side share the cores out; one a core draws on its own thread.
TEST(SoftwareGlThreads, SideBySideRenderersShareTheCores)
{
    struct Case {
        int usable, jobs, threads;
    } cases[] = {
        {15, 3, 5}, {15, 2, 7}, {4, 2, 2}, // each its share
        {15, 15, 0}, {15, 8, 0},           // under two each: no threads of their own
        {15, 0, 0},                        // no renderers makes no sense
    };
    for (const Case& c : cases)
        EXPECT_EQ(sharedSoftwareGlThreads(c.usable, c.jobs), c.threads) << c.usable << " over " << c.jobs;
}
