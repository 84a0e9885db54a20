// Whole frames on a headless context: the letterbox, the feedback slots, the end, the layers.
#include "compose/Overlays.h"
#include "tests/compose/ComposeTestSupport.h"
#include "tests/support/GlDriver.h"
#include "tests/timeline/FrameWorld.h"
#include "tests/timeline/ScheduleTestSupport.h"
#include "timeline/FrameHooks.h"
#include "timeline/RenderMode.h"
#include "scenes/SceneDrawing.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// One beat from every section of the show, odd and even, with and without feedback layers.
const double sectionBeats[] = {-0.5, 20.0, 32.5, 47.0, 100.5, 170.0, 192.5, 201.0, 260.5, 330.0,
                               337.5, 380.0, 398.1, 399.2, 401.0, 470.5, 501.0, 560.0, 600.0, 606.0};

bool rowsBlack(const std::vector<uint8_t>& rgba, int from, int to)
{
    for (int y = from; y < to; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = rgba.data() + (size_t(y) * 640 + x) * 4;
            if (p[0] || p[1] || p[2])
                return false;
        }
    return true;
}

// Mean of the band's red, green and blue, 0 to 255.
double bandMean(const std::vector<uint8_t>& rgba)
{
    double sum = 0;
    for (size_t i = size_t(104) * 640 * 4; i < size_t(376) * 640 * 4; i += 4)
        sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (272.0 * 640 * 3);
}

// The band-sized corner of a 1024x512 feedback slot.
std::vector<uint8_t> bandPart(const std::vector<uint8_t>& slot)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 272; ++y)
        out.insert(out.end(), slot.begin() + y * 1024 * 4, slot.begin() + (y * 1024 + 640) * 4);
    return out;
}

std::vector<uint8_t> windowBand(const std::vector<uint8_t>& window)
{
    return std::vector<uint8_t>(window.begin() + 104 * 640 * 4, window.begin() + 376 * 640 * 4);
}

} // namespace

TEST(RenderFrame, BarsStayBlackAndTheBandIsDrawnInEverySection)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    for (double beat : sectionBeats) {
        renderFrame(*world->scene, msAtBeat(beat));
        const std::vector<uint8_t> px = world->readWindow();
        EXPECT_TRUE(rowsBlack(px, 0, 104)) << "bottom bar at beat " << beat;
        EXPECT_TRUE(rowsBlack(px, 376, 480)) << "top bar at beat " << beat;
        // The show fades in from black, goes dark in the fog of beats 398 to 400 and ends black.
        const bool dark = beat < 20.0 || (beat >= 398.0 && beat < 400.0) || beat >= 606.0;
        if (!dark) {
            EXPECT_GT(bandMean(px), 4.0) << "band nearly black at beat " << beat;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at beat " << beat;
    }
}

TEST(RenderFrame, AnEmptySlotLeavesTheFrameUndrawn)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    for (int slot : {12, 23}) { // an overlay picture; the freeze-frame target
        SCOPED_TRACE(slot);
        Texture* held = world->scene->textures[slot];
        world->scene->textures[slot] = nullptr;
        glViewport(0, 0, 640, 480);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderFrame(*world->scene, msAtBeat(100.5));
        world->scene->textures[slot] = held;
        const std::vector<uint8_t> px = world->readWindow();
        for (size_t i = 0; i < px.size(); i += 4)
            ASSERT_EQ(0x00FF00, px[i] << 16 | px[i + 1] << 8 | px[i + 2]) << "pixel " << i / 4;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(RenderFrame, FogThatSwallowsTheEyeBlackensTheWholeBand)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Beat 32 exactly (fog end 0) and just before beat 160 (fog end below its start of
    // 1): the fog reaches depth 0, where the flat overlays lie, in its black colour.
    for (int32_t ms : {11000, 53660}) {
        renderFrame(*world->scene, ms);
        EXPECT_TRUE(rowsBlack(world->readWindow(), 104, 376)) << "at " << ms << " ms";
    }
    glDisable(GL_FOG);
}

// A window the 640x480 mode did not give (a compositor that ignored it) shows the
// show's own frame in proportion: drawn for 640x480 in a target of its own, its band
// centred in the window. At 640x400 the band fits 1:1, so it is the very band of the
// 640x480 frame, bytes and all, and the feedback copies are those of that frame.
TEST(RenderFrame, AWindowThatIsNot640x480ShowsTheShowsOwnFrameInProportion)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    struct Seen {
        std::vector<int> freezeViewport, mirrorViewport;
        std::vector<uint8_t> copied; // the framebuffer's band rectangle as slot 24 took it
    } seen;
    setFrameLayerHook(
        [](const char* layer, bool begin, void* user) {
            auto& s = *static_cast<Seen*>(user);
            const std::string name = layer;
            auto viewport = [] {
                GLint v[4] = {};
                glGetIntegerv(GL_VIEWPORT, v);
                return std::vector<int>(v, v + 4);
            };
            if (!begin && name == "freeze-frame")
                s.freezeViewport = viewport();
            if (!begin && name == "mirror-tiles")
                s.mirrorViewport = viewport();
            if (!begin && name == "band-copy") {
                s.copied.resize(size_t(640) * 272 * 4);
                glReadPixels(0, 104, 640, 272, GL_RGBA, GL_UNSIGNED_BYTE, s.copied.data());
            }
        },
        &seen);
    const int32_t ms = msAtBeat(337.5); // mirror tiles are drawn
    renderFrame(*world->scene, ms);
    const std::vector<uint8_t> own = world->readWindow();
    world->window.width = 640;
    world->window.height = 400;
    renderFrame(*world->scene, ms);
    const std::vector<uint8_t> shown = world->gl.readPixels(0, 0, 640, 400);
    world->window.width = 640;
    world->window.height = 480;
    setFrameLayerHook(nullptr, nullptr);

    world->scene->followWindowSize();
    EXPECT_TRUE(world->scene->surface().direct) << "back in the window at 640x480";
    EXPECT_EQ(seen.freezeViewport, (std::vector<int>{0, 104, 640, 272}));
    EXPECT_EQ(seen.mirrorViewport, (std::vector<int>{0, 0, 640, 480}));
    const std::vector<uint8_t> ownBand(own.begin() + 104 * 640 * 4, own.begin() + 376 * 640 * 4);
    const std::vector<uint8_t> shownBand(shown.begin() + 64 * 640 * 4, shown.begin() + 336 * 640 * 4);
    // softpipe keeps colour in float between flushes, which fall elsewhere in a
    // framebuffer object than in the window: only llvmpipe draws both alike.
    if (drawsWithLlvmpipe(glRenderer())) {
        EXPECT_TRUE(ownBand == shownBand) << "the 640x480 frame's band, centred";
    }
    for (int y : {0, 63, 336, 399})
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(0, shown[(size_t(y) * 640 + x) * 4] | shown[(size_t(y) * 640 + x) * 4 + 1]) << "bar row " << y;
    EXPECT_TRUE(bandPart(world->readSlot(24)) == seen.copied) << "640x272 from y 104 of the frame's own surface";
}

TEST(RenderFrame, QuitIsSetFromBeat606AfterTheFrameIsDrawn)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    world->window.quitRequested = 0;
    renderFrame(*world->scene, msAtBeat(606.0) - 1);
    EXPECT_EQ(world->window.quitRequested, 0);
    renderFrame(*world->scene, msAtBeat(606.0));
    EXPECT_EQ(world->window.quitRequested, 1);
    EXPECT_TRUE(rowsBlack(world->readWindow(), 0, 104));
    world->window.quitRequested = 0;
}

TEST(RenderFrame, FreezeSlotFollowsTheBandExceptInTheFirstFourBeatsOfABlock)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Beat 63.9 (c = 7): slot 23 takes the composed band of that frame.
    renderFrame(*world->scene, msAtBeat(63.9));
    const std::vector<uint8_t> composed = windowBand(world->readWindow());
    const std::vector<uint8_t> held = bandPart(world->readSlot(23));
    ASSERT_EQ(held.size(), composed.size());
    int off = 0;
    for (size_t i = 0; i < held.size(); i += 4)
        off += held[i] != composed[i] || held[i + 1] != composed[i + 1] || held[i + 2] != composed[i + 2];
    EXPECT_EQ(off, 0);
    // Beats 64 to 68 (c = 0): the slot keeps that band, frame after frame.
    for (double beat : {64.0, 65.5, 67.9}) {
        renderFrame(*world->scene, msAtBeat(beat));
        EXPECT_EQ(bandPart(world->readSlot(23)), held) << beat;
    }
    // Beat 68 refreshes it again.
    renderFrame(*world->scene, msAtBeat(68.0));
    EXPECT_NE(bandPart(world->readSlot(23)), held);
}

TEST(RenderFrame, SameTimeSamePicture)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Away from the held beats a frame depends on its show time alone.
    const int32_t ms = msAtBeat(250.3);
    renderFrame(*world->scene, ms);
    const std::vector<uint8_t> first = world->readWindow();
    renderFrame(*world->scene, msAtBeat(100.0));
    renderFrame(*world->scene, ms);
    EXPECT_EQ(world->readWindow(), first);
}

// Red channel of a w x h RGBA image sampled bilinearly at (u, v) in 0..1, clamped at the edges.
double sampleRed(const std::vector<uint8_t>& rgba, int w, int h, double u, double v)
{
    const double x = u * w - 0.5, y = v * h - 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) {
        xi = std::clamp(xi, 0, w - 1);
        yi = std::clamp(yi, 0, h - 1);
        return double(rgba[(size_t(yi) * w + xi) * 4]);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy)
        + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Largest difference between a reduced level and its source sampled at the level's texel centres.
double worstTexel(const std::vector<uint8_t>& level, int size, const std::vector<uint8_t>& source, int w, int h)
{
    double worst = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double expected = sampleRed(source, w, h, (x + 0.5) / size, (y + 0.5) / size);
            worst = std::max(worst, std::abs(level[(size_t(y) * size + x) * 4] - expected));
        }
    return worst;
}

TEST(RenderFrame, ReductionsAreThePassShrunk)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    for (double beat : {100.3, 337.5}) {
        renderFrame(*world->scene, msAtBeat(beat));
        const std::vector<uint8_t> pass = world->readSlot(2);
        const std::vector<uint8_t> half = world->readSlot(3);
        EXPECT_LE(worstTexel(half, 256, pass, 512, 256), 2.0) << beat;
        // Every level is shrunk from slot 3 itself, not from the level before it.
        for (int slot = 4, size = 128; slot <= 9; ++slot, size /= 2)
            EXPECT_LE(worstTexel(world->readSlot(slot), size, half, 256, 256), 2.0) << beat << " slot " << slot;
    }
}

TEST(RenderFrame, CopiesPassThroughTheFogTheScenesLeave)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    auto white = makeUniform(64, 64, 255, 255, 255);
    const float black[4] = {0, 0, 0, 0};
    struct Case {
        float fogEnd;
        int expected; // a 2D quad lies at eye distance 0, nearer than the fog start of 1
    };
    const Case cases[] = {{250.0f, 255}, {1.0f, 255}, {0.5f, 0}};
    for (const Case& c : cases) {
        setLinearFog(black, c.fogEnd);
        blitTexture(256, 256, *white);
        EXPECT_EQ(world->gl.readPixels(128, 128, 1, 1)[0], c.expected) << "fog end " << c.fogEnd;
    }
    glDisable(GL_FOG);
}

TEST(RenderFrame, LayerHookSeesTheFrameInOrder)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    const std::string scenes =
        "+scene-setup -scene-setup +fog-tunnel -fog-tunnel +spinning-mesh -spinning-mesh +ring-tunnel -ring-tunnel "
        "+pulse-rings -pulse-rings +tile-rings -tile-rings +zoom-swarm -zoom-swarm +beat-flashes -beat-flashes "
        "+reduction-chain -reduction-chain +clear -clear ";
    const std::string feedback =
        "+band-copy -band-copy +inverted-overlay -inverted-overlay +freeze-copy -freeze-copy +freeze-frame "
        "-freeze-frame +mirror-copy -mirror-copy +mirror-tiles -mirror-tiles ";
    const std::string oneByOne = "+image -image +glow-stack -glow-stack +flicker -flicker ";
    // The fast frame sums them in one layer where this driver's probe kept the sum.
    const struct {
        RenderMode mode;
        std::string overlays;
    } cases[] = {
        {RenderMode::literal, oneByOne},
        {RenderMode::fast, world->scene->sums.stack.agrees ? "+overlay-stack -overlay-stack " : oneByOne},
    };
    for (const auto& c : cases) {
        std::string seen;
        setRenderMode(c.mode);
        setFrameLayerHook(
            [](const char* layer, bool begin, void* user) {
                auto& s = *static_cast<std::string*>(user);
                s += begin ? "+" : "-";
                s += layer;
                s += ' ';
            },
            &seen);
        renderFrame(*world->scene, msAtBeat(337.5)); // odd: spinning mesh, swarm, flicker, mirror tiles
        setFrameLayerHook(nullptr, nullptr);
        EXPECT_EQ(seen, scenes + c.overlays + feedback) << (c.mode == RenderMode::fast ? "fast" : "literal");
    }
    setRenderMode(RenderMode::fast);
}
