// Which overlay calls may be summed, and the sum. A blended pass clamps at white after
// every draw, the stack once at the end: the same while every term is non-negative
// and lands on a band that holds only what earlier terms added to the cleared black.
// That fails for the inverted overlay (it subtracts and reads the destination), for
// negative alphas (negative beats after a seek back: the colour clamp makes the draw
// add nothing, yet a square of the alpha may follow), and wherever the state under
// the overlays is not the plain one (fog, lighting, a second unit, generated or
// transformed coordinates): those frames are drawn call by call.
// A weighted pass rounds the filtered texel to 8 bits before the blend weighs it and
// rounds again, and over a dozen weighted passes that leans by a step or more on
// average. The shader rounds each term the same way.
#include "timeline/StackedOverlays.h"

#include "assets/DemoScene.h"
#include "compose/AdditiveStack.h"
#include "compose/ScreenSetup.h"
#include "platform/GlWindow.h"
#include "render/AdditiveDraws.h"
#include "render/BlendedTerm.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

static_assert(FramePlan::capacity <= maxStackedTextures, "a frame's overlays must fit one stack");

namespace {

bool identityTextureMatrix()
{
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

bool plainUnits(int units)
{
    bool plain = true;
    for (int u = 0; u < units && plain; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        plain = identityTextureMatrix() && (u == 0 || !glIsEnabled(GL_TEXTURE_2D));
        for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            plain = plain && (u > 0 || !glIsEnabled(gen));
    }
    glActiveTexture(GL_TEXTURE0);
    return plain;
}

// The state the literal overlays would draw in adds plain texels times alpha.
bool plainState(DemoScene& scene, const FrameGeometry& frame, Texture& first, int units)
{
    if (glIsEnabled(GL_FOG) || !plainUnits(units))
        return false;
    beginLetterbox(scene.surface().width, scene.surface().height, frame);
    first.bind();
    return addsTexelsTimesAlpha(first);
}

// The blend weighs by the alpha in the framebuffer's precision.
int framebufferBits()
{
    static const int bits = [] {
        GLint red = 8;
        glGetIntegerv(GL_RED_BITS, &red);
        return int(red);
    }();
    return bits;
}

float alphaSteps(float alpha)
{
    return blendAlphaSteps(alpha, framebufferBits());
}

bool stackable(const DemoScene& scene, const ScheduledCall& c)
{
    const Texture* texture = scene.textures[c.slot];
    if (!texture || !texture->uploaded || texture->internalFormat != GL_RGB)
        return false;
    return c.op == CallOp::overlayAdditive || c.op == CallOp::overlayWave;
}

// The sum holds only while no call can add less than nothing; null where none can.
const char* whyNotAllAdditive(const ScheduledCall* calls, int count)
{
    for (int i = 0; i < count; ++i) {
        if (calls[i].op == CallOp::overlayInvertFrame)
            return "inverted overlay";
        if (calls[i].op != CallOp::overlayAdditive && calls[i].op != CallOp::overlayWave)
            return "frame overlay";
        if (!(calls[i].value[0] >= 0.0f))
            return "negative alpha";
    }
    return nullptr;
}

StackedTexture layerOf(const DemoScene& scene, const ScheduledCall& c)
{
    const bool wave = c.op == CallOp::overlayWave;
    return {scene.textures[c.slot], c.value[0], wave, wave ? c.value[1] : 0.0f, wave ? c.value[2] : 0.0f,
            wave ? c.value[3] : 0.0f};
}

const StackSupport& stackSupport()
{
    static const StackSupport support = additiveStackSupport();
    return support;
}

} // namespace

const char* whyNoStack()
{
    return stackSupport().path == StackPath::none ? "no shaders" : nullptr;
}

const char* stackPathName()
{
    return stackSupport().path == StackPath::shader ? "shader" : "none (no shaders)";
}

namespace {

// The layers summed where the depth is cleared and the state plain: the part of the
// choice the calls and the scene's textures make alone.
int summableLayers(const DemoScene& scene, const ScheduledCall* calls, int count, float beat, StackedTexture* layers,
                   const char** why)
{
    *why = whyNoStack();
    if (!*why && beat < 0.0f)
        *why = "negative beat";
    if (!*why)
        *why = whyNotAllAdditive(calls, count);
    if (*why)
        return 0;
    int stacked = 0;
    for (int i = 0; i < count; ++i)
        if (stackable(scene, calls[i]) && alphaSteps(calls[i].value[0]) > 0.0f)
            layers[stacked++] = layerOf(scene, calls[i]);
    if (stacked < 2)
        *why = "under two terms";
    return stacked < 2 ? 0 : stacked;
}

} // namespace

std::vector<StackProgramKey> stackProgramsFor(const DemoScene& scene, const FrameGeometry& frame,
                                              const ScheduledCall* calls, int count, float beat)
{
    StackedTexture layers[FramePlan::capacity];
    const char* why = nullptr;
    const int stacked = summableLayers(scene, calls, count, beat, layers, &why);
    return additiveStackPrograms(layers, stacked, stackSupport(), frame.letterbox.width, frame.letterbox.height);
}

int stackedLayers(DemoScene& scene, const FrameGeometry& frame, const ScheduledCall* calls, int count, float beat,
                  bool depthCleared, StackedTexture* layers, const char** why)
{
    if (!depthCleared && !whyNoStack()) {
        *why = "depth not cleared";
        return 0;
    }
    const int stacked = summableLayers(scene, calls, count, beat, layers, why);
    if (stacked == 0)
        return 0;
    if (!plainState(scene, frame, *layers[0].texture, stackSupport().units)) {
        *why = "state not plain";
        return 0;
    }
    return stacked;
}

void drawStackedOverlays(DemoScene& scene, const FrameGeometry& frame, const ScheduledCall* calls, int count,
                         const StackedTexture* layers, int stacked,
                         const std::function<void(const ScheduledCall&)>& literal)
{
    drawAdditiveStack(layers, stacked, stackSupport(), scene.surface().width, scene.surface().height, frame);
    for (int i = 0; i < count; ++i)
        if (!stackable(scene, calls[i]))
            literal(calls[i]);
}
