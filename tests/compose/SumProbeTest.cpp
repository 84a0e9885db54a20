// The probe of the summed paths: what it decides on real drivers and for sums that
// are wrong on purpose, and that it leaves the context as it found it.
#include "compose/SumProbe.h"

#include "compose/FlashRhythm.h"
#include "compose/SpinningFlashes.h"
#include "tests/compose/ComposeTestSupport.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Adds `steps` to every channel of the lower left 8x8 pixels, over whatever was drawn.
void addSteps(int steps)
{
    glViewport(0, 0, 8, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float c = float(steps) / 255.0f;
    glColor4f(c, c, c, 0.0f);
    glRecti(-1, -1, 1, 1);
}

// The state a probe could disturb, read back whole.
struct ContextState {
    GLint viewport[4], scissor[4], blend[2], active, bound[2], env[2], depthFunc, packAlignment, program;
    GLboolean fog, scissorTest, blending, texturing[2];
    GLfloat colour[4], texCoord[4], clear[4], modelview[16], projection[16], textureMatrix[16];

    static ContextState read()
    {
        ContextState s;
        std::memset(&s, 0, sizeof s);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
        glGetIntegerv(GL_BLEND_SRC, &s.blend[0]);
        glGetIntegerv(GL_BLEND_DST, &s.blend[1]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_PACK_ALIGNMENT, &s.packAlignment);
        if (additiveStackSupport().path == StackPath::shader)
            glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        s.fog = glIsEnabled(GL_FOG);
        s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        s.blending = glIsEnabled(GL_BLEND);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texCoord);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        for (int u = 0; u < 2; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound[u]);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.env[u]);
            s.texturing[u] = glIsEnabled(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
        glGetFloatv(GL_TEXTURE_MATRIX, s.textureMatrix);
        glActiveTexture(GLenum(s.active));
        return s;
    }
};

} // namespace

// What the scenes and the last frame leave behind, and the window's picture, come
// through the probe untouched.
TEST(SumProbe, LeavesTheContextAndTheWindowAsTheyWere)
{
    HeadlessGl& gl = sharedGl();
    TROX_REQUIRE_GL(gl);
    auto first = makeUniform(4, 4, 10, 20, 30);
    auto second = makeUniform(4, 4, 40, 50, 60);
    clearWindow(0.2f, 0.4f, 0.6f);
    addSteps(90); // something in the window the probe must not draw over
    const std::vector<uint8_t> picture = gl.readPixels(0, 0, 640, 480);
    glViewport(3, 5, 300, 200);
    glScissor(1, 2, 30, 40);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_FOG);
    glDepthFunc(GL_GEQUAL);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glColor4f(0.3f, 0.2f, 0.1f, 0.9f);
    glTexCoord2f(0.25f, 0.75f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 7, 0, 9, -1, 1);
    glMatrixMode(GL_TEXTURE);
    glScalef(2.0f, 3.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    second->bind();
    glActiveTexture(GL_TEXTURE1);
    first->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    const ContextState before = ContextState::read();
    // What the set-up raises on an old context is not the probe's to answer for.
    while (glGetError() != GL_NO_ERROR) {
    }

    const SumVerdicts verdicts = probeSums();

    EXPECT_TRUE(verdicts.probed);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const ContextState after = ContextState::read();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(gl.readPixels(0, 0, 640, 480), picture); // the read sets its own pack state
    // Back to what the other tests start from.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FOG);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// Sums wrong on purpose: by a step where the stack promises the same bytes, past the
// flashes' rounding, a term left out, or a sum that declines. What lies within the
// bound is kept wherever the honest sum is.
TEST(SumProbe, TurnsDownASumThatMissesItsBound)
{
    TROX_REQUIRE_GL(sharedGl());
    const SumVerdicts honest = sharedSums();
    if (additiveStackSupport().path != StackPath::shader)
        GTEST_SKIP() << "no shader path on this driver";
    auto stackThen = [](int steps) {
        return [=](const StackedTexture* layers, int count, const StackSupport& support, int width, int height,
                   const FrameGeometry& frame) {
            drawAdditiveStack(layers, count, support, width, height, frame);
            addSteps(steps);
        };
    };
    auto flashesThen = [](int steps) {
        return [=](const FlashRhythm& rhythm, int width, int height, Texture& fire) -> const char* {
            const char* why = drawSummedFlashes(rhythm, width, height, fire);
            addSteps(steps);
            return why;
        };
    };
    SumDrawers stackShort;
    stackShort.stack = [](const StackedTexture* layers, int count, const StackSupport& support, int width,
                          int height, const FrameGeometry& frame) {
        drawAdditiveStack(layers, count - 1, support, width, height, frame);
    };
    SumDrawers entryShort;
    entryShort.flashes = [](const FlashRhythm& rhythm, int width, int height, Texture& fire) -> const char* {
        FlashRhythm fewer = rhythm;
        fewer.count = rhythm.count - 1;
        drawFlashes(fewer, width, height, fire);
        return nullptr;
    };
    SumDrawers declining;
    declining.flashes = [](const FlashRhythm& rhythm, int width, int height, Texture& fire) -> const char* {
        drawFlashes(rhythm, width, height, fire);
        return "no shader";
    };
    SumDrawers stackStep, flashesWithin, flashesPast;
    stackStep.stack = stackThen(1);
    flashesWithin.flashes = flashesThen(3);
    flashesPast.flashes = flashesThen(5);
    struct Case {
        const char* name;
        const SumDrawers& drawers;
        bool stackKept, flashesKept; // each only where the honest sum is kept
        const char* stackWhy;
        const char* flashesWhy; // the verdict's reason begins so; null: as the honest sum's
    } cases[] = {
        {"the stack a term short", stackShort, false, true, "probe: stack off by ", nullptr},
        {"the stack a step over", stackStep, false, true, "probe: stack off by 1 ", nullptr},
        {"the flashes an entry short", entryShort, true, false, nullptr, "probe: flashes off by "},
        {"the flashes 3 steps over", flashesWithin, true, true, nullptr, nullptr},
        {"the flashes 5 steps over", flashesPast, true, false, nullptr, "probe: flashes off by "},
        {"the flashes declining", declining, true, false, nullptr, "no shader"},
    };
    for (const Case& c : cases) {
        const SumVerdicts v = probeSums(c.drawers);
        EXPECT_EQ(v.stack.agrees, c.stackKept && honest.stack.agrees) << c.name;
        EXPECT_EQ(v.flashes.agrees, c.flashesKept && honest.flashes.agrees) << c.name;
        if (c.stackWhy && honest.stack.agrees) {
            EXPECT_EQ(v.stack.why.rfind(c.stackWhy, 0), 0u) << c.name << ": " << v.stack.why;
        }
        if (c.flashesWhy && honest.flashes.agrees) {
            EXPECT_EQ(v.flashes.why.rfind(c.flashesWhy, 0), 0u) << c.name << ": " << v.flashes.why;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each software driver as it blends: llvmpipe and lavapipe in the 8-bit steps the
// sums reproduce, softpipe in float kept between flushes, where both sums miss and
// so do the shortcuts that rest on 8-bit passes. ctest runs this under each.
TEST(SumProbe, DecidesAsThisDriverBlends)
{
    TROX_REQUIRE_GL(sharedGl());
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const SumVerdicts& v = sharedSums();
    const bool shaders = additiveStackSupport().path == StackPath::shader;
    bool kept;
    if (renderer.rfind("softpipe", 0) == 0)
        kept = false;
    else if (renderer.rfind("zink", 0) == 0 || renderer.rfind("llvmpipe", 0) == 0)
        kept = true;
    else
        GTEST_SKIP() << "no expectation for the driver " << renderer;
    EXPECT_EQ(v.eightBitPasses.agrees, kept) << renderer << ": " << v.eightBitPasses.why;
    EXPECT_EQ(v.stack.agrees, kept && shaders) << renderer << ": " << v.stack.why;
    EXPECT_EQ(v.flashes.agrees, kept && shaders) << renderer << ": " << v.flashes.why;
    if (!kept) {
        EXPECT_EQ(v.eightBitPasses.why.rfind("probe: blended passes off by ", 0), 0u) << v.eightBitPasses.why;
    }
    if (!kept && shaders) {
        EXPECT_EQ(v.stack.why.rfind("probe: stack off by ", 0), 0u) << v.stack.why;
        EXPECT_EQ(v.flashes.why.rfind("probe: flashes off by ", 0), 0u) << v.flashes.why;
    }
    if (!shaders) {
        EXPECT_EQ(v.stack.why, "no shaders");
        EXPECT_EQ(v.flashes.why, "no shader");
    } else if (kept) {
        EXPECT_EQ(v.stack.why, "");
        EXPECT_EQ(v.flashes.why, "");
    }
}
