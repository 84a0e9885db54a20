// The pacer's choice of divisor from frame times, and the even grid frames are shown on.
#include "app/FramePacer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The divisors after each of `count` frames of `ms`, fed in turn.
int feed(FramePacer& pacer, double ms, int count)
{
    for (int i = 0; i < count; ++i)
        pacer.add(ms);
    return pacer.divisor();
}

} // namespace

TEST(FramePacer, GoesSlowerSoonAndFasterOnlyWithLastingRoom)
{
    FramePacer pacer(60.0);
    EXPECT_EQ(feed(pacer, 5.0, 500), 1) << "a machine that keeps up shows every refresh";
    EXPECT_EQ(feed(pacer, 20.0, FramePacer::slowWindow), 2) << "20 ms frames are shown 30 a second";
    // 15 ms would fit 60 a second, but without room to spare: no pumping between rates.
    EXPECT_EQ(feed(pacer, 15.0, 1000), 2);
    EXPECT_EQ(feed(pacer, 10.0, 100), 2) << "not while over a tenth of the run has no room";
    EXPECT_EQ(feed(pacer, 10.0, 20), 1);
    EXPECT_EQ(pacer.changes(), 2);
    EXPECT_EQ(feed(pacer, 40.0, 2 * FramePacer::slowWindow), 3) << "to 30, then 20 a second";
    EXPECT_EQ(feed(pacer, 200.0, 500), FramePacer::maxDivisor) << "and no slower";
}

TEST(FramePacer, ALateFrameNowAndThenDoesNotChangeTheRate)
{
    FramePacer pacer(60.0);
    for (int i = 0; i < 2000; ++i)
        pacer.add(i % 10 == 0 ? 30.0 : 8.0); // two in twenty late, under the four that count
    EXPECT_EQ(pacer.divisor(), 1);
    EXPECT_EQ(pacer.changes(), 0);
    // Paced at 30, two late ones in a long run with room to spare do not keep it there;
    // three do, and so does a run that mostly has no room.
    const struct {
        int late;
        double rest;
        int divisor;
    } cases[] = {{2, 10.0, 1}, {3, 10.0, 2}, {0, 14.0, 2}};
    for (const auto& c : cases) {
        FramePacer slower(60.0);
        feed(slower, 20.0, FramePacer::slowWindow);
        ASSERT_EQ(slower.divisor(), 2);
        for (int i = 0; i < FramePacer::fastWindow; ++i)
            slower.add(i % 40 == 5 && i / 40 < c.late ? 25.0 : c.rest);
        EXPECT_EQ(slower.divisor(), c.divisor) << c.late << " late, the rest " << c.rest << " ms";
    }
}

TEST(FramePacer, TakesTheDisplaysRefreshOrSixty)
{
    const struct {
        double hz, refreshMs;
    } cases[] = {{60.0, 1000.0 / 60}, {50.0, 20.0}, {144.0, 1000.0 / 144}, {0.0, 1000.0 / 60}, {-1.0, 1000.0 / 60}};
    for (const auto& c : cases) {
        FramePacer pacer(c.hz);
        EXPECT_DOUBLE_EQ(pacer.refreshMs(), c.refreshMs) << c.hz;
        feed(pacer, c.refreshMs * 1.2, FramePacer::slowWindow);
        EXPECT_DOUBLE_EQ(pacer.intervalMs(), 2 * c.refreshMs) << c.hz;
    }
}

TEST(FramePacer, ShowsFramesOnAnEvenGrid)
{
    const double last = 100.0, interval = 1000.0 / 30;
    const struct {
        const char* what;
        double now, expected, shown;
    } cases[] = {
        {"ready in time: one interval on", 105.0, 5.0, last + interval},
        {"ready just in time", 110.0, last + interval - 110.5, last + interval},
        {"too late for the next: the one after", 120.0, 20.0, last + 2 * interval},
        {"after a long stall: still on the grid", 5000.0, 10.0, last + 148 * interval},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(showTime(c.now, &last, interval, c.expected), c.shown, 1e-9) << c.what;
    EXPECT_EQ(showTime(105.0, nullptr, interval, 7.0), 112.0) << "the first frame as soon as it is ready";
}
