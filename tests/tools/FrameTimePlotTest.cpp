// The frame-time picture: dots where the frames are, the budget line, the scenes' strip and names.
#include "tools/capture/FrameTimePlot.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

// Checks the plot by its pixels: a test builds frames and scene spans, has plotFrameTimes draw
// them, and reads colours back from the RGBA buffer. Positions come from the plot's own columnOf
// and rowOf, so the tests hold whatever the chart's size. The last test draws nothing and checks
// the spans that sceneSpans derives from a list of times.
struct Pixel {
    uint8_t r, g, b;
    bool operator==(const Pixel&) const = default;
};

// Pixels lie row by row, four bytes each; the fourth byte is dropped. Nothing checks the range, so
// x and y must lie inside the picture.
Pixel at(const FrameTimePlot& plot, int x, int y)
{
    const uint8_t* p = &plot.rgba[(size_t(y) * FrameTimePlot::width + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

bool reddish(Pixel p)
{
    return p.r > 200 && p.g < 100 && p.b < 100;
}

} // namespace

TEST(FrameTimePlot, PutsEachFrameAtItsTimeAndMarksTheBudget)
{
    const std::vector<PlottedFrame> frames = {{1000, 8.0}, {5000, 40.0}, {9000, 12.0}};
    const FrameTimePlot plot = plotFrameTimes(frames, {{0, "fog-tunnel"}}, 0, 10000);
    ASSERT_EQ(plot.rgba.size(), size_t(FrameTimePlot::width) * FrameTimePlot::height * 4);
    // Twice the budget at least, in whole tens; the long frame fits under the top.
    EXPECT_EQ(plot.topMs, 40.0);
    const Pixel fast = at(plot, plot.columnOf(1000), plot.rowOf(8.0));
    const Pixel slow = at(plot, plot.columnOf(5000), plot.rowOf(40.0));
    EXPECT_GT(fast.b, fast.r) << "a frame within the budget is drawn blue";
    EXPECT_GT(slow.r, slow.b) << "a frame over the budget is drawn orange";
    EXPECT_GT(plot.rowOf(8.0), plot.rowOf(12.0)) << "longer frames sit higher";
    // The budget line runs across the chart where no frame is.
    const int budgetRow = plot.rowOf(FrameTimePlot::budgetMs);
    // The first two columns fall between the frames at 1000, 5000 and 9000 ms, the third is the
    // last one inside the right margin, so no dot covers the line there.
    for (int x : {plot.columnOf(3000), plot.columnOf(7000), FrameTimePlot::width - FrameTimePlot::right - 1})
        EXPECT_TRUE(reddish(at(plot, x, budgetRow))) << "column " << x;
    // Three rows higher the red must be gone: a thin line passes, a filled red area does not.
    EXPECT_FALSE(reddish(at(plot, plot.columnOf(3000), budgetRow - 3)));
}

TEST(FrameTimePlot, ScalesToTheFramesButNotToOneLongFrame)
{
    std::vector<PlottedFrame> frames;
    for (int k = 0; k < 1000; ++k)
        frames.push_back({k * 10, 25.0});
    EXPECT_EQ(plotFrameTimes(frames, {}, 0, 10000).topMs, 40.0);
    // The top may grow for the stall, but only from 40 to 80 ms, so the 25 ms frames stay
    // readable; rowOf then clamps 900 ms to the top row.
    frames[500].ms = 900.0; // one stall among a thousand
    const FrameTimePlot plot = plotFrameTimes(frames, {}, 0, 10000);
    EXPECT_EQ(plot.topMs, 80.0);
    EXPECT_EQ(plot.rowOf(900.0), FrameTimePlot::top) << "a frame past the top sits on the top row";
}

TEST(FrameTimePlot, NamesTheScenesWhereTheyStart)
{
    const std::vector<SceneSpan> scenes = {{0, "fog-tunnel"}, {4000, "ring-tunnel"}, {4050, "zoom-swarm"}};
    const FrameTimePlot plot = plotFrameTimes({}, scenes, 0, 10000);
    const int stripRow = FrameTimePlot::height - FrameTimePlot::bottom + 6;
    // At 6000 ms the third scene is already running, so this compares the colours of fog-tunnel
    // and zoom-swarm.
    EXPECT_NE(at(plot, plot.columnOf(2000), stripRow), at(plot, plot.columnOf(6000), stripRow))
        << "each scene has a colour of its own on the strip";
    // Some ink right of each start: the first row of names for the first two, the
    // second for the one that starts too close to fit on the first.
    auto inkAfter = [&](int32_t ms, int row) {
        // Rows of names are 11 pixels apart and 10 are scanned, so ink from one row is not counted
        // for the next: row 0 starts 10 below stripRow, row 1 starts 21 below.
        const int y0 = stripRow + 10 + row * 11, x0 = plot.columnOf(ms);
        for (int y = y0; y < y0 + 10; ++y)
            for (int x = x0 + 2; x < x0 + 40; ++x)
                if (at(plot, x, y).r > 200 && at(plot, x, y).g > 200)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkAfter(0, 0));
    EXPECT_TRUE(inkAfter(4000, 0));
    EXPECT_TRUE(inkAfter(4050, 1));
}

TEST(FrameTimePlot, SpansFollowTheSchedulesScenes)
{
    std::vector<int32_t> times;
    for (int32_t ms = 400; ms < 202334; ms += 50)
        times.push_back(ms);
    const std::vector<SceneSpan> spans = sceneSpans(times);
    ASSERT_GT(spans.size(), 5u);
    EXPECT_EQ(spans.front().fromMs, 400);
    const std::set<std::string> scenes = {"fog-tunnel", "spinning-mesh", "ring-tunnel", "pulse-rings",
                                          "tile-rings", "zoom-swarm", "none"};
    std::set<std::string> seen;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (i > 0) {
            // Starts strictly increase and neighbours differ in name, so equal samples in a row
            // must have been merged into one span.
            EXPECT_GT(spans[i].fromMs, spans[i - 1].fromMs);
            EXPECT_NE(spans[i].name, spans[i - 1].name) << "a span goes on while the scenes do";
        }
        std::istringstream parts(spans[i].name);
        // A span's name can join several scenes with '+': "fog-tunnel+spinning-mesh" counts as two
        // parts, each of which must be a known name.
        for (std::string part; std::getline(parts, part, '+');) {
            EXPECT_TRUE(scenes.count(part)) << spans[i].name;
            seen.insert(part);
        }
    }
    EXPECT_GE(seen.size(), 5u) << "the show's scenes all appear over its length";
}
