// The drawing scale's controller against machines of known speed: where it starts, when
// it steps, and that it does not pump between two scales.
#include "app/DrawingScale.h"
#include "app/ScaleController.h"
#include "assets/FrameGeometry.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs the controller for `seconds` of shown time on a machine whose frame at scale k'
// takes cost(k', frame number) ms; returns the scale after each frame.
std::vector<double> run(ScaleController& c, double seconds, const std::function<double(double, int)>& cost)
{
    std::vector<double> scales;
    double shownMs = 0;
    for (int frame = 0; shownMs < seconds * 1000; ++frame) {
        const double ms = cost(c.scale(), frame);
        shownMs += std::max(ms, c.budgetMs());
        scales.push_back(c.frameDone(ms));
    }
    return scales;
}

const std::vector<double> ladder3 = scaleLadder(3.0); // 1 1.25 1.5 2 2.5 3

} // namespace

TEST(ScaleRequest, TakesAutoOrANumberFromOneAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok, automatic;
        double fixed;
    };
    const Case cases[] = {
        {"auto", true, true, 0},   {"1", true, false, 1.0},     {"2.5", true, false, 2.5}, {"16", true, false, 16.0},
        {"0.5", false, false, 0},  {"16.5", false, false, 0},    {"", false, false, 0},     {"AUTO", false, false, 0},
        {"2x", false, false, 0},   {"-1", false, false, 0},      {"nan", false, false, 0},  {"1e1", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScaleRequest r{false, 99};
        ASSERT_EQ(parseScaleRequest(c.text, r), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(r.automatic, c.automatic);
        if (!c.automatic) {
            EXPECT_DOUBLE_EQ(r.fixed, c.fixed);
        }
    }
}

TEST(ScaleRequest, SoftwareGlIsKnownByItsRendererString)
{
    EXPECT_TRUE(softwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(softwareRenderer("softpipe"));
    EXPECT_TRUE(softwareRenderer("zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))"));
    EXPECT_TRUE(softwareRenderer("Mesa X11 lavapipe"));
    EXPECT_FALSE(softwareRenderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)"));
    EXPECT_FALSE(softwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(softwareRenderer(nullptr));
}

TEST(ScaleController, StartsOnTheRungOfItsGuess)
{
    for (auto [startAt, expected] : {std::pair{1.0, 1.0}, std::pair{3.0, 3.0}, std::pair{1.7, 1.5}, std::pair{0.0, 1.0}})
        EXPECT_EQ(ScaleController(ladder3, startAt, 60).scale(), expected) << startAt;
    EXPECT_NEAR(ScaleController(ladder3, 1, 0).budgetMs(), 1000.0 / 60, 1e-9) << "an unknown refresh is 60 Hz";
    EXPECT_NEAR(ScaleController(ladder3, 1, 144).budgetMs(), 1000.0 / 144, 1e-9);
}

// Too slow at every scale above 1.25, plenty fast at 1.25: from k it steps down, rung by
// rung, and settles where frames are in time; a frame now and then over the budget
// (a scene change) moves nothing.
TEST(ScaleController, StepsDownUntilFramesAreInTimeAndIgnoresTheOddSlowFrame)
{
    ScaleController c(ladder3, 3.0, 60);
    const std::vector<double> scales = run(c, 20, [](double k, int frame) {
        const double base = k <= 1.25 ? 9.0 : 25.0;
        return frame % 10 == 0 ? base + 20 : base;
    });
    EXPECT_EQ(scales.back(), 1.25);
    ASSERT_EQ(c.steps().size(), 4u);
    for (size_t i = 0; i < c.steps().size(); ++i) {
        EXPECT_EQ(c.steps()[i].from, ladder3[5 - i]);
        EXPECT_EQ(c.steps()[i].to, ladder3[4 - i]);
    }
    EXPECT_LT(c.steps().back().atMs, 2000) << "down within a few dozen frames a rung";

    ScaleController steady(ladder3, 1.25, 60);
    run(steady, 20, [](double, int frame) { return frame % 10 == 0 ? 30.0 : 9.0; });
    EXPECT_TRUE(steady.steps().empty());
}

// A fast machine climbs, but only after headroom has lasted, and only where the frame
// grown by the next rung's pixels still leaves a fifth of the budget.
TEST(ScaleController, StepsUpAfterLastingHeadroomWhereTheLargerFrameStillFits)
{
    ScaleController c(ladder3, 1.0, 60);
    // Cost grows with the pixels: 3 ms at 1, 12 ms at 2, 18.75 ms at 2.5.
    run(c, 30, [](double k, int) { return 3.0 * k * k; });
    EXPECT_EQ(c.scale(), 2.0) << "2.5 would need 18.75 ms";
    ASSERT_FALSE(c.steps().empty());
    EXPECT_GE(c.steps().front().atMs, ScaleController::firstHoldMs);
    for (size_t i = 1; i < c.steps().size(); ++i)
        EXPECT_GE(c.steps()[i].atMs - c.steps()[i - 1].atMs, ScaleController::firstHoldMs);
}

// A machine the cost estimate misjudges: 1.25 looks as if it fits but is always late.
// The controller tries it, comes back, and waits longer each time: a few changes a
// minute at most, fewer as the show goes on.
TEST(ScaleController, DoesNotPumpBetweenARungThatFitsAndOneThatOnlySeemsTo)
{
    ScaleController c(ladder3, 1.0, 60);
    const std::vector<double> scales = run(c, 600, [](double k, int) { return k > 1.0 ? 20.0 : 5.0; });
    std::map<int, int> perMinute;
    for (const ScaleStep& s : c.steps())
        ++perMinute[int(s.atMs / 60000)];
    EXPECT_LE(perMinute[0], 8);
    for (int minute = 1; minute < 10; ++minute)
        EXPECT_LE(perMinute[minute], 4) << "minute " << minute;
    EXPECT_EQ(scales.back(), 1.0);
    size_t atOne = 0;
    for (double k : scales)
        atOne += k == 1.0;
    EXPECT_GT(double(atOne) / double(scales.size()), 0.97) << "the late rung is only visited";
}

TEST(DrawingScale, FixedAutomaticOrNothingAsked)
{
    EXPECT_FALSE(DrawingScale().current()) << "the scene's own scale";
    DrawingScale fixed(ScaleRequest{false, 1.5}, "llvmpipe", 60);
    fixed.follow(3.0);
    EXPECT_EQ(*fixed.current(), 1.5);
    EXPECT_FALSE(fixed.adapting());

    DrawingScale software(ScaleRequest{}, "llvmpipe (LLVM 15.0.6, 256 bits)", 60);
    software.follow(3.0);
    EXPECT_EQ(*software.current(), 1.0);
    EXPECT_TRUE(software.adapting());
    DrawingScale gpu(ScaleRequest{}, "AMD Radeon RX 6600", 60);
    gpu.follow(3.0);
    EXPECT_EQ(*gpu.current(), 3.0);
    for (int i = 0; i < 100; ++i)
        gpu.frameDone(40.0);
    EXPECT_LT(*gpu.current(), 3.0);
    ASSERT_FALSE(gpu.steps().empty());
    EXPECT_EQ(gpu.steps()[0].from, 3.0);

    // A new output keeps the scale drawn, on its own ladder; one of a single rung
    // (a 640x480 window) has nothing to adapt.
    const double before = *gpu.current();
    gpu.follow(6.0);
    EXPECT_EQ(*gpu.current(), before);
    gpu.follow(1.0);
    EXPECT_EQ(*gpu.current(), 1.0);
    EXPECT_FALSE(gpu.adapting());
}
