// The frames drawn before the show: what they make, and that they leave no trace in its pictures.
#define GL_GLEXT_PROTOTYPES 1
#include "beat/Beat.h"
#include "tests/timeline/FrameWorld.h"
#include "timeline/FramePreparation.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

namespace {

constexpr int32_t firstMs = -5333;

int32_t lastMs()
{
    return msAtBeat(606.0);
}

} // namespace

// Programs and shaders share one set of names, handed out in turn: a program made
// after the show's frames takes the name after the one made before them only when
// none was made in between. Display lists likewise.
TEST(FramePreparation, LeavesNothingToMakeForAnyFrameOfTheShow)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    FramePreparation(*world->scene, firstMs, lastMs()).run();
    const GLuint programBefore = glCreateProgram();
    const GLuint listBefore = glGenLists(1);
    // The pixels do not matter here, only what drawing them makes.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    for (int32_t ms = firstMs; ms < lastMs(); ms += 37)
        renderFrame(*world->scene, ms);
    glDisable(GL_SCISSOR_TEST);
    world->window.quitRequested = 0;
    const GLuint programAfter = glCreateProgram();
    const GLuint listAfter = glGenLists(1);
    EXPECT_EQ(programAfter, programBefore + 1);
    EXPECT_EQ(listAfter, listBefore + 1);
    glDeleteProgram(programBefore);
    glDeleteProgram(programAfter);
    glDeleteLists(listBefore, 1);
    glDeleteLists(listAfter, 1);
}

TEST(FramePreparation, LeavesThePicturesAndTheHeldCopyAsTheyWere)
{
    FrameWorld* world = FrameWorld::get();
    TROX_REQUIRE_FRAME_WORLD(world);
    // Sections with fog, the environment map, the summed stack, the flashes and the
    // held and mirrored copies, each after a frame that refreshes the held copy.
    const double beats[] = {-0.5, 33.0, 47.0, 100.5, 192.5, 260.5, 337.5, 398.1, 470.5, 560.0, 600.0};
    auto frames = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (double beat : beats) {
            renderFrame(*world->scene, msAtBeat(30.0));
            renderFrame(*world->scene, msAtBeat(beat));
            out.push_back(world->readWindow());
        }
        return out;
    };
    const std::vector<std::vector<uint8_t>> before = frames();
    FramePreparation preparation(*world->scene, firstMs, lastMs());
    EXPECT_GT(preparation.frames(), 20);
    preparation.run();
    const std::vector<uint8_t> held = world->readSlot(23);
    size_t lit = 0;
    for (size_t i = 0; i < held.size(); i += 4)
        lit += held[i] || held[i + 1] || held[i + 2];
    EXPECT_EQ(lit, 0u) << "the held copy is not the black it starts as";
    const std::vector<std::vector<uint8_t>> after = frames();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(before[i] == after[i]) << "beat " << beats[i];
}
