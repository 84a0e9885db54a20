// One frame of the show: the scene pass, its copies and reductions, the letterboxed
// composition and the feedback copies, carrying out the schedule's plan.
#define GL_GLEXT_PROTOTYPES 1
#include "assets/DemoScene.h"
#include "compose/GridDistortions.h"
#include "compose/Overlays.h"
#include "compose/SpinningFlashes.h"
#include "platform/GlWindow.h"
#include "platform/sdl/SoftwareGlThreads.h"
#include "scenes/ViewVolume.h"
#include "timeline/FrameHooks.h"
#include "timeline/RenderMode.h"
#include "timeline/Schedule.h"
#include "timeline/StackedOverlays.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

FrameLayerHook layerHook = nullptr;
void* layerHookUser = nullptr;

class LayerScope {
public:
    explicit LayerScope(const char* name) : name(name)
    {
        if (layerHook)
            layerHook(name, true, layerHookUser);
    }
    ~LayerScope()
    {
        if (layerHook)
            layerHook(name, false, layerHookUser);
    }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;

private:
    const char* name;
};

// Flat drawing lies at eye depth 0, where linear fog starting at or beyond the eye
// leaves every colour as it is, yet a software renderer still pays for the fog stage
// on each fragment. Such fog is switched off for the flat drawing and back on after.
class FlatDrawingFog {
public:
    FlatDrawingFog() : paused(glIsEnabled(GL_FOG) && leavesEyeDepthZeroAlone())
    {
        if (paused)
            glDisable(GL_FOG);
    }
    ~FlatDrawingFog()
    {
        if (paused)
            glEnable(GL_FOG);
    }
    FlatDrawingFog(const FlatDrawingFog&) = delete;
    FlatDrawingFog& operator=(const FlatDrawingFog&) = delete;

private:
    static bool leavesEyeDepthZeroAlone()
    {
        GLint mode = 0, source = 0;
        GLfloat start = 0.0f, end = 0.0f;
        glGetIntegerv(GL_FOG_MODE, &mode);
        glGetIntegerv(GL_FOG_COORD_SRC, &source);
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        // The fog factor at depth 0 is end / (end - start), clamped to 1.
        return mode == GL_LINEAR && source == GL_FRAGMENT_DEPTH && start >= 0.0f && end > start;
    }

    bool paused;
};

void copyBandInto(Texture& texture, const PixelRect& band)
{
    texture.bind();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, band.x, band.y, band.width, band.height);
}

// Walks the plan's calls in order, layer by layer.
class PlanCursor {
public:
    explicit PlanCursor(const FramePlan& plan) : at(plan.begin()), end(plan.end()) {}

    const ScheduledCall* take(FrameLayer layer)
    {
        if (at != end && at->layer == layer)
            return at++;
        return nullptr;
    }
    const ScheduledCall* peek() const { return at != end ? at : nullptr; }
    // How many calls from here on belong to layers up to `last`.
    int countThrough(FrameLayer last) const
    {
        const ScheduledCall* p = at;
        while (p != end && p->layer <= last)
            ++p;
        return int(p - at);
    }
    void skip(int calls) { at += calls; }
    bool scheduled(FrameLayer layer) const
    {
        return std::any_of(at, end, [=](const ScheduledCall& c) { return c.layer == layer; });
    }

private:
    const ScheduledCall* at;
    const ScheduledCall* end;
};

// A slot is empty only after a failed load, whose quit ends the show before its first
// frame; a frame asked for even so draws nothing rather than meet the empty slot.
bool slotsFilled(const DemoScene& scene)
{
    for (int slot = 0; slot < DemoScene::filledSlots; ++slot)
        if (!scene.textures[slot])
            return false;
    return true;
}

void runCall(DemoScene& scene, const ScheduledCall& c, BandDepth depth = BandDepth::unknown)
{
    const int w = scene.window->width;
    const int h = scene.window->height;
    Texture* t = scene.textures[c.slot];
    switch (c.op) {
    case CallOp::fogTunnel: scene.renderFogTunnel(c.time); break;
    case CallOp::spinningMesh: scene.renderSpinningMesh(c.time); break;
    case CallOp::ringTunnel: scene.renderRingTunnel(c.time); break;
    case CallOp::pulseRings: scene.renderPulseRings(c.time, c.value[0]); break;
    case CallOp::tileRings: scene.renderTileRings(c.value[0], c.value[1]); break;
    case CallOp::zoomSwarm: scene.renderZoomSwarm(c.time, c.value[0]); break;
    case CallOp::beatFlashes:
        if (renderMode() == RenderMode::fast)
            drawSummedBeatFlashes(scene, c.value[0], c.value[1]);
        else
            scene.drawBeatFlashes(c.value[0], c.value[1]);
        break;
    case CallOp::overlayAdditive: overlayAdditive(c.value[0], w, h, *t, depth); break;
    case CallOp::overlayWave: overlayWave(c.value[0], c.value[1], c.value[2], c.value[3], w, h, *t); break;
    case CallOp::overlayInvertFrame: overlayInvertFrame(c.value[0], w, h, *t, depth); break;
    case CallOp::overlayAdditiveFrame: overlayAdditiveFrame(c.value[0], w, h, *t, depth); break;
    case CallOp::mirrorTiles: drawMirrorTiles(currentFrame(), *t); break;
    }
}

// Hands the scene layers drawn so far to a software renderer's threads, which then
// rasterize them while this thread sets up the next layer. With cores to spare that
// shortens the frame; on two, every core is busy already and it only costs, and with
// LP_NUM_THREADS=0 (the capture's side-by-side renderers) there are no such threads.
// The picture is the same.
void startRasterizing()
{
    static const bool coresToSpare = [] {
        const char* threads = std::getenv("LP_NUM_THREADS");
        return usableCores() >= 4 && !(threads && std::strcmp(threads, "0") == 0);
    }();
    if (coresToSpare && renderMode() == RenderMode::fast)
        glFlush();
}

// A layer in its own push and pop of the current matrix, only when scheduled.
void isolated(DemoScene& scene, PlanCursor& cursor, FrameLayer layer)
{
    if (const ScheduledCall* c = cursor.take(layer)) {
        LayerScope scope(layerName(layer));
        glPushMatrix();
        runCall(scene, *c);
        glPopMatrix();
        startRasterizing();
    }
}

// A layer whose push and pop happen whether or not it is scheduled.
void alwaysWrapped(DemoScene& scene, PlanCursor& cursor, FrameLayer layer)
{
    LayerScope scope(layerName(layer));
    glPushMatrix();
    if (const ScheduledCall* c = cursor.take(layer))
        runCall(scene, *c);
    glPopMatrix();
}

void pulseRings(DemoScene& scene, PlanCursor& cursor)
{
    LayerScope scope(layerName(FrameLayer::pulseRings));
    glPushMatrix();
    while (const ScheduledCall* c = cursor.take(FrameLayer::pulseRings)) {
        glPushMatrix();
        runCall(scene, *c);
        glPopMatrix();
    }
    glPopMatrix();
    startRasterizing();
}

// Short cuts that keep every pixel, for the fast mode's scene pass only: instances
// outside the view, the fog tunnel's bars when the spinning mesh's clear wipes them,
// and those bars sent last first.
class SceneSkips {
public:
    SceneSkips(bool fast, bool fogTunnelCovered)
    {
        scenes::setInstanceCulling(fast);
        scenes::setFogTunnelCovered(fogTunnelCovered);
        scenes::setFogTunnelLastFirst(fast);
    }
    ~SceneSkips()
    {
        scenes::setInstanceCulling(false);
        scenes::setFogTunnelCovered(false);
        scenes::setFogTunnelLastFirst(false);
    }
    SceneSkips(const SceneSkips&) = delete;
    SceneSkips& operator=(const SceneSkips&) = delete;
};

void scenePass(DemoScene& scene, PlanCursor& cursor, const FrameGeometry& frame)
{
    const bool fast = renderMode() == RenderMode::fast;
    SceneSkips skips(fast, fast && cursor.scheduled(FrameLayer::spinningMesh));
    {
        LayerScope scope("scene-setup");
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, frame.passWidth, frame.passHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    isolated(scene, cursor, FrameLayer::fogTunnel);
    isolated(scene, cursor, FrameLayer::spinningMesh);
    isolated(scene, cursor, FrameLayer::ringTunnel);
    pulseRings(scene, cursor);
    alwaysWrapped(scene, cursor, FrameLayer::tileRings);
    isolated(scene, cursor, FrameLayer::zoomSwarm);
    FlatDrawingFog fog;
    alwaysWrapped(scene, cursor, FrameLayer::beatFlashes);
}

// Draws into one texture after another through a framebuffer object, instead of into
// the window and copying from it: a software renderer then skips the copies and the
// waits for its threads before each. Only in the fast mode, and where the driver has
// framebuffer objects; the window's framebuffer is bound again at the end.
class TextureDrawing {
public:
    static bool available()
    {
        static const bool has = [] {
            const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            return extensionListHas(names, "GL_ARB_framebuffer_object");
        }();
        return has && renderMode() == RenderMode::fast;
    }
    TextureDrawing() { glGenFramebuffers(1, &name); }
    ~TextureDrawing()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &name);
    }
    TextureDrawing(const TextureDrawing&) = delete;
    TextureDrawing& operator=(const TextureDrawing&) = delete;

    // False when the driver cannot draw into this texture; nothing is bound then.
    bool into(GLuint texture)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            return true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }

private:
    GLuint name = 0;
};

// Slots 4-9 drawn side by side from slot 3 into the bound framebuffer, after the depth
// state the frame sets before them, and copied after: a software renderer waits for
// its threads at each copy that follows a draw. Each lies at a multiple of its own
// size, where every interpolated coordinate, so every texel, comes out exactly as at
// the origin.
void reductionsSideBySide(DemoScene& scene)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    for (int k = 7, x = 0; k >= 2; x += 1 << k, --k)
        blitTexture(1 << k, 1 << k, *scene.textures[3], x);
    for (int k = 7, x = 0, slot = 4; k >= 2; x += 1 << k, --k, ++slot)
        scene.textures[slot]->copyFromFramebuffer(x);
}

// One texture the reductions are drawn into side by side (252 x 128 of it), then
// copied out of: one batch of drawing for all six instead of one per texture, and
// copies between textures of one format are plain memory copies. Made at first use,
// like the other objects the fast mode keeps for the process's one context.
GLuint reductionSheet()
{
    static const GLuint name = [] {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }();
    return name;
}

// Slot 3 drawn straight into its texture at the origin, as the copy takes it, and the
// reductions into the sheet as into the window; the window keeps the pass, which the
// composition clears.
bool reductionsDrawnInto(DemoScene& scene)
{
    if (!TextureDrawing::available())
        return false;
    TextureDrawing drawing;
    if (!drawing.into(scene.textures[3]->glName))
        return false;
    blitTexture(256, 256, *scene.textures[2]);
    if (!drawing.into(reductionSheet()))
        return false;
    reductionsSideBySide(scene);
    return true;
}

// Slot 2 takes the pass, slot 3 a 256x256 copy of it, slots 4-9 reductions of slot 3.
void reductionChain(DemoScene& scene)
{
    LayerScope scope("reduction-chain");
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    scene.textures[2]->copyFromFramebuffer();
    if (reductionsDrawnInto(scene))
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 256, 256);
    blitTexture(256, 256, *scene.textures[2]);
    scene.textures[3]->copyFromFramebuffer();
    reductionsSideBySide(scene);
}

void clearForComposition(const FrameGeometry& frame)
{
    LayerScope scope("clear");
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(frame.letterbox.x, frame.letterbox.y, frame.letterbox.width, frame.letterbox.height);
}

// With depth range 0-1 a flat overlay sits at 0.5, nearer than a clear value of 1.
bool depthClearsToFarthest()
{
    GLfloat clear = 0.0f, range[2] = {0.0f, 0.0f};
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear);
    glGetFloatv(GL_DEPTH_RANGE, range);
    return clear == 1.0f && range[0] == 0.0f && range[1] == 1.0f;
}

// In the fast mode the layers go out as one additive stack where that keeps the picture.
bool stackedOverlayLayers(DemoScene& scene, PlanCursor& cursor, BandDepth depth, float beat)
{
    const int count = cursor.countThrough(FrameLayer::flicker);
    if (renderMode() != RenderMode::fast || count == 0)
        return false;
    StackedTexture layers[FramePlan::capacity];
    const int stacked = stackedLayers(scene, cursor.peek(), count, beat, depth == BandDepth::cleared, layers);
    if (stacked == 0)
        return false;
    LayerScope scope("overlay-stack");
    auto literal = [&](const ScheduledCall& c) { runCall(scene, c, depth); };
    drawStackedOverlays(scene, cursor.peek(), count, layers, stacked, literal);
    cursor.skip(count);
    return true;
}

void overlayLayers(DemoScene& scene, PlanCursor& cursor, BandDepth depth, float beat)
{
    if (stackedOverlayLayers(scene, cursor, depth, beat))
        return;
    while (const ScheduledCall* c = cursor.peek()) {
        const FrameLayer layer = c->layer;
        if (layer > FrameLayer::flicker)
            return;
        LayerScope scope(layerName(layer));
        while (const ScheduledCall* same = cursor.take(layer))
            runCall(scene, *same, depth);
    }
}

void feedbackLayers(DemoScene& scene, PlanCursor& cursor, bool freezeHeld, BandDepth depth,
                    const FrameGeometry& frame)
{
    {
        // Slot 24 is read by the inverted overlay alone, in the frame that copies it:
        // the fast mode copies it only for that overlay, and binds it all the same.
        LayerScope scope("band-copy");
        if (renderMode() == RenderMode::literal || cursor.scheduled(FrameLayer::invertedOverlay))
            copyBandInto(*scene.textures[24], frame.bandCopy);
        else
            scene.textures[24]->bind();
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::invertedOverlay)) {
        LayerScope scope(layerName(FrameLayer::invertedOverlay));
        runCall(scene, *c, depth);
    }
    if (!freezeHeld) {
        LayerScope scope("freeze-copy");
        copyBandInto(*scene.textures[23], frame.bandCopy);
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::freezeFrame)) {
        LayerScope scope(layerName(FrameLayer::freezeFrame));
        runCall(scene, *c, depth);
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::mirrorTiles)) {
        {
            LayerScope scope("mirror-copy");
            copyBandInto(*scene.textures[23], frame.bandCopy);
        }
        LayerScope scope(layerName(FrameLayer::mirrorTiles));
        const PixelRect& tiles = frame.mirrorViewport;
        glViewport(tiles.x, tiles.y, tiles.width, tiles.height);
        runCall(scene, *c);
    }
}

} // namespace

void setFrameLayerHook(FrameLayerHook hook, void* user)
{
    layerHook = hook;
    layerHookUser = user;
}

void DemoScene::renderFrame(int ms)
{
    followWindowSize();
    if (!slotsFilled(*this))
        return;
    const FramePlan plan = planFrame(ms);
    const FrameGeometry frame = layout();
    setCurrentFrame(frame);
    PlanCursor cursor(plan);
    scenePass(*this, cursor, frame);
    {
        FlatDrawingFog fog;
        reductionChain(*this);
        clearForComposition(frame);
        const BandDepth depth = depthClearsToFarthest() ? BandDepth::cleared : BandDepth::unknown;
        overlayLayers(*this, cursor, depth, plan.q.beat);
        feedbackLayers(*this, cursor, plan.freezeHeld, depth, frame);
    }
    if (plan.quit)
        window->quitRequested = 1;
}
