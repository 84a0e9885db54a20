// The fast render mode against the call-by-call one, frame by frame across the show.
#include "tests/support/GlDriver.h"
#include "tests/timeline/FrameWorld.h"
#include "tests/timeline/ScheduleTestSupport.h"
#include "timeline/FrameHooks.h"
#include "timeline/RenderMode.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

// Every section at some even beats, and the schedule's edges, where layers start and stop.
// Among them the summed waves over the clamped targets (33, 47, 107, 255, 475 and
// more) and the glow slots drawn twice, at their own alpha and at the echo's (47, 96,
// 320, 575), which a dropped or doubled term would push past the bounds.
const double beats[] = {-1.0,  1.0,   19.0,  31.99, 32.0,  33.0,  47.0,  95.99, 96.0,  107.0, 159.99, 160.0,
                        161.0, 191.0, 191.99, 192.0, 193.0, 255.0, 320.0, 321.0, 335.99, 336.0, 349.0, 385.0,
                        396.0, 398.1, 399.2, 400.0, 401.0, 464.0, 475.0, 496.0, 555.99, 556.0, 558.0, 562.0,
                        575.0, 594.0, 600.0, 605.0, 606.0};

// The frame at ms after one that refreshes the held copy of slot 23 (beat 30 does), so
// that both modes start from the same feedback whatever the frame before drew.
std::vector<uint8_t> frameAt(FrameWorld& world, RenderMode mode, int ms)
{
    setRenderMode(RenderMode::literal);
    renderFrame(*world.scene, msAtBeat(30.0));
    setRenderMode(mode);
    renderFrame(*world.scene, ms);
    return world.readWindow();
}

bool sawStack = false;

// Each shortcut the frames reported with why it was not taken (empty where it was).
std::map<std::string, std::set<std::string>> reported;

void collectPath(const char* shortcut, const char* fallback, void*)
{
    reported[shortcut].insert(fallback ? fallback : "");
}

void watchForStack(const char* layer, bool begin, void*)
{
    sawStack = sawStack || (begin && std::string(layer) == "overlay-stack");
}

} // namespace

// Within 4 in any channel of any pixel and 0.25 on average over the band, on every
// driver: where this context's probe turned a sum down, its layers go call by call.
TEST(FastRender, DrawsTheLiteralPictureWithinRounding)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    int stacked = 0;
    for (double beat : beats) {
        const int ms = msAtBeat(beat);
        const std::vector<uint8_t> literal = frameAt(*world, RenderMode::literal, ms);
        sawStack = false;
        setFrameLayerHook(watchForStack, nullptr);
        const std::vector<uint8_t> fast = frameAt(*world, RenderMode::fast, ms);
        setFrameLayerHook(nullptr, nullptr);
        stacked += sawStack;
        int largest = 0;
        long sum = 0;
        for (size_t i = size_t(104) * 640 * 4; i < size_t(376) * 640 * 4; ++i)
            if (i % 4 != 3) {
                const int d = std::abs(int(literal[i]) - int(fast[i]));
                largest = std::max(largest, d);
                sum += d;
            }
        EXPECT_LE(largest, 4) << "beat " << beat;
        EXPECT_LE(double(sum) / (640.0 * 272 * 3), 0.25) << "beat " << beat;
        // Negative beats stay call by call: the colour clamp makes a negative alpha add nothing.
        if (beat < 0.0) {
            EXPECT_EQ(literal, fast);
        }
    }
    setRenderMode(RenderMode::fast);
    if (world->scene->sums.stack.agrees)
        EXPECT_GT(stacked, int(std::size(beats)) / 2) << "the fast mode hardly ever summed the overlays";
    else
        EXPECT_EQ(stacked, 0) << "the overlays were summed though the probe said: " << world->scene->sums.stack.why;
}

// A context whose probe turned every sum and every shortcut resting on 8-bit passes
// down draws its fast frames without them, says why, and then gives the literal bytes.
TEST(FastRender, TakesOnlyWhatTheProbeKept)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    const SumVerdicts probed = world->scene->sums;
    world->scene->sums.stack = {false, "probe: stack made up"};
    world->scene->sums.flashes = {false, "probe: flashes made up"};
    world->scene->sums.eightBitPasses = {false, "probe: passes made up"};
    struct Case {
        const char* shortcut;
        const char* why;
    } expected[] = {
        {"stack", "probe: stack made up"},        {"flashes", "probe: flashes made up"},
        {"invisible", "probe: passes made up"},   {"hand-off", "probe: passes made up"},
        {"nearest-first", "probe: passes made up"}, {"flat-fog", "probe: passes made up"},
    };
    reported.clear();
    for (double beat : {47.0, 128.25, 256.3}) {
        const std::vector<uint8_t> literal = frameAt(*world, RenderMode::literal, msAtBeat(beat));
        setRenderMode(RenderMode::literal);
        renderFrame(*world->scene, msAtBeat(30.0)); // the same feedback as the literal frame's
        sawStack = false;
        setFrameLayerHook(watchForStack, nullptr);
        setFramePathHook(collectPath, nullptr);
        setRenderMode(RenderMode::fast);
        renderFrame(*world->scene, msAtBeat(beat));
        setFramePathHook(nullptr, nullptr);
        setFrameLayerHook(nullptr, nullptr);
        const std::vector<uint8_t> fast = world->readWindow();
        EXPECT_FALSE(sawStack) << "beat " << beat;
        EXPECT_EQ(fast, literal) << "beat " << beat;
    }
    world->scene->sums = probed;
    setRenderMode(RenderMode::fast);
    for (const Case& c : expected)
        EXPECT_EQ(reported[c.shortcut], std::set<std::string>{c.why}) << c.shortcut;
    EXPECT_TRUE(reported["culling"].count("")) << "an exact shortcut that holds in any arithmetic was dropped";
}

// The fast mode draws slot 3 straight into its texture and the reductions into a sheet
// they are copied out of; they must hold the bytes the literal mode's copies from the
// window hold. At these beats no beat flash lights the pass, so the pass itself is the
// same in both modes: the pass's exact shortcuts (invisible draws left out, bars sent
// nearest first, layers flushed as they end, fog paused at eye depth 0) give the same
// bytes only where each blend is rounded into the framebuffer as it is drawn.
TEST(FastRender, ReductionsDrawnThroughTexturesHoldTheCopiedBytes)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    TROX_REQUIRE_LLVMPIPE("8-bit blend arithmetic, which rounds each blend into the framebuffer as it is drawn");
    for (double beat : {33.3, 161.7, 300.6, 465.8}) {
        std::vector<std::vector<uint8_t>> copied;
        frameAt(*world, RenderMode::literal, msAtBeat(beat));
        for (int slot = 2; slot <= 9; ++slot)
            copied.push_back(world->readSlot(slot));
        frameAt(*world, RenderMode::fast, msAtBeat(beat));
        for (int slot = 2; slot <= 9; ++slot)
            EXPECT_EQ(world->readSlot(slot), copied[size_t(slot - 2)]) << "slot " << slot << " at beat " << beat;
    }
    setRenderMode(RenderMode::fast);
}
