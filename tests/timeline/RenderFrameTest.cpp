// Whole frames on a headless context: the letterbox, the feedback slots, the end, the layers.
#include "compose/Overlays.h"
#include "tests/compose/ComposeTestSupport.h"
#include "tests/timeline/FrameWorld.h"
#include "tests/timeline/ScheduleTestSupport.h"
#include "timeline/FrameHooks.h"

#include <GL/gl.h>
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
        world->scene->renderFrame(msAtBeat(beat));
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

TEST(RenderFrame, QuitIsSetFromBeat606AfterTheFrameIsDrawn)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    world->window.quitRequested = 0;
    world->scene->renderFrame(msAtBeat(606.0) - 1);
    EXPECT_EQ(world->window.quitRequested, 0);
    world->scene->renderFrame(msAtBeat(606.0));
    EXPECT_EQ(world->window.quitRequested, 1);
    EXPECT_TRUE(rowsBlack(world->readWindow(), 0, 104));
    world->window.quitRequested = 0;
}

TEST(RenderFrame, FreezeSlotFollowsTheBandExceptInTheFirstFourBeatsOfABlock)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Beat 63.9 (c = 7): slot 23 takes the composed band of that frame.
    world->scene->renderFrame(msAtBeat(63.9));
    const std::vector<uint8_t> composed = windowBand(world->readWindow());
    const std::vector<uint8_t> held = bandPart(world->readSlot(23));
    ASSERT_EQ(held.size(), composed.size());
    int off = 0;
    for (size_t i = 0; i < held.size(); i += 4)
        off += held[i] != composed[i] || held[i + 1] != composed[i + 1] || held[i + 2] != composed[i + 2];
    EXPECT_EQ(off, 0);
    // Beats 64 to 68 (c = 0): the slot keeps that band, frame after frame.
    for (double beat : {64.0, 65.5, 67.9}) {
        world->scene->renderFrame(msAtBeat(beat));
        EXPECT_EQ(bandPart(world->readSlot(23)), held) << beat;
    }
    // Beat 68 refreshes it again.
    world->scene->renderFrame(msAtBeat(68.0));
    EXPECT_NE(bandPart(world->readSlot(23)), held);
}

TEST(RenderFrame, SameTimeSamePicture)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Away from the held beats a frame depends on its show time alone.
    const int32_t ms = msAtBeat(250.3);
    world->scene->renderFrame(ms);
    const std::vector<uint8_t> first = world->readWindow();
    world->scene->renderFrame(msAtBeat(100.0));
    world->scene->renderFrame(ms);
    EXPECT_EQ(world->readWindow(), first);
}

TEST(RenderFrame, ReductionsAreThePassShrunk)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    auto mean = [](const std::vector<uint8_t>& rgba) {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum / (rgba.size() / 4 * 3);
    };
    for (double beat : {100.3, 250.3, 337.5, 470.3}) {
        world->scene->renderFrame(msAtBeat(beat));
        const double pass = mean(world->readSlot(2));
        ASSERT_GT(pass, 5.0) << beat;
        EXPECT_NEAR(mean(world->readSlot(3)), pass, 0.1 * pass + 2) << beat;
        EXPECT_NEAR(mean(world->readSlot(6)), pass, 0.2 * pass + 4) << beat;
        EXPECT_NEAR(mean(world->readSlot(9)), pass, 0.35 * pass + 6) << beat;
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
        world->scene->setLinearFog(black, c.fogEnd);
        blitTexture(256, 256, *white);
        EXPECT_EQ(world->gl.readPixels(128, 128, 1, 1)[0], c.expected) << "fog end " << c.fogEnd;
    }
    glDisable(GL_FOG);
}

TEST(RenderFrame, LayerHookSeesTheFrameInOrder)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    std::string seen;
    setFrameLayerHook(
        [](const char* layer, bool begin, void* user) {
            auto& s = *static_cast<std::string*>(user);
            s += begin ? "+" : "-";
            s += layer;
            s += ' ';
        },
        &seen);
    world->scene->renderFrame(msAtBeat(337.5)); // odd: spinning mesh, swarm, flicker, mirror tiles
    setFrameLayerHook(nullptr, nullptr);
    const std::string expected =
        "+scene-setup -scene-setup +fog-tunnel -fog-tunnel +spinning-mesh -spinning-mesh +ring-tunnel -ring-tunnel "
        "+pulse-rings -pulse-rings +tile-rings -tile-rings +zoom-swarm -zoom-swarm +beat-flashes -beat-flashes "
        "+reduction-chain -reduction-chain +clear -clear +image -image +glow-stack -glow-stack +flicker -flicker "
        "+band-copy -band-copy +inverted-overlay -inverted-overlay +freeze-copy -freeze-copy +freeze-frame "
        "-freeze-frame +mirror-copy -mirror-copy +mirror-tiles -mirror-tiles ";
    EXPECT_EQ(seen, expected);
}
