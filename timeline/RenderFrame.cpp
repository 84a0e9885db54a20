// One frame of the show: the scene pass, its copies and reductions, the letterboxed
// composition and the feedback copies, carrying out the schedule's plan.
#define GL_GLEXT_PROTOTYPES 1
#include "assets/DemoScene.h"
#include "compose/GridDistortions.h"
#include "compose/Overlays.h"
#include "compose/SpinningFlashes.h"
#include "compose/SumProbe.h"
#include "platform/GlWindow.h"
#include "platform/SoftwareGlThreads.h"
#include "timeline/FrameHooks.h"
#include "timeline/RenderMode.h"
#include "timeline/ReductionChain.h"
#include "timeline/Schedule.h"
#include "timeline/StackedOverlays.h"
#include "scenes/SceneDrawing.h"
#include "timeline/RenderFrame.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

FrameLayerHook layerHook = nullptr;
void* layerHookUser = nullptr;
FramePathHook pathHook = nullptr;
void* pathHookUser = nullptr;

void reportPath(const char* shortcut, const char* fallback)
{
    if (pathHook)
        pathHook(shortcut, fallback, pathHookUser);
}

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
    explicit FlatDrawingFog(const FramePaths& paths)
        : paused(paths.pauseFlatFog && glIsEnabled(GL_FOG) && leavesEyeDepthZeroAlone())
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

// What every call of one frame is drawn with.
struct FrameRun {
    DemoScene& scene;
    bool literal; // the call-by-call oracle: no shortcut taken, none asked about
    FramePaths paths;
    FrameGeometry frame;
    BandDepth depth = BandDepth::unknown;
};

void beatFlashes(FrameRun& run, const ScheduledCall& c)
{
    if (run.paths.sumFlashes)
        reportPath("flashes", drawSummedBeatFlashes(run.scene, c.value[0], c.value[1]));
    else {
        drawBeatFlashes(run.scene, c.value[0], c.value[1]);
        reportPath("flashes", run.literal ? "literal path" : run.scene.sums.flashes.why.c_str());
    }
}

void runCall(FrameRun& run, const ScheduledCall& c)
{
    DemoScene& scene = run.scene;
    const FramePaths& paths = run.paths;
    const int w = scene.surface().width;
    const int h = scene.surface().height;
    Texture* t = scene.textures[c.slot];
    const BandDraw band{run.frame, paths, run.depth};
    switch (c.op) {
    case CallOp::fogTunnel: renderFogTunnel(scene, c.time, paths); break;
    case CallOp::spinningMesh: renderSpinningMesh(scene, c.time); break;
    case CallOp::ringTunnel: renderRingTunnel(scene, c.time, paths); break;
    case CallOp::pulseRings: renderPulseRings(scene, c.time, c.value[0], paths); break;
    case CallOp::tileRings: renderTileRings(scene, c.value[0], c.value[1], paths); break;
    case CallOp::zoomSwarm: renderZoomSwarm(scene, c.time, c.value[0], paths); break;
    case CallOp::beatFlashes: beatFlashes(run, c); break;
    case CallOp::overlayAdditive: overlayAdditive(c.value[0], w, h, *t, band); break;
    case CallOp::overlayWave: overlayWave(c.value[0], c.value[1], c.value[2], c.value[3], w, h, *t, band); break;
    case CallOp::overlayInvertFrame: overlayInvertFrame(c.value[0], w, h, *t, band); break;
    case CallOp::overlayAdditiveFrame: overlayAdditiveFrame(c.value[0], w, h, *t, band); break;
    case CallOp::mirrorTiles: drawMirrorTiles(run.frame, *t); break;
    }
}

// Hands the scene layers drawn so far to a software renderer's threads, which then
// rasterize them while this thread sets up the next layer. The picture is the same.
void startRasterizing(const FramePaths& paths)
{
    if (paths.handOffLayers)
        glFlush();
}

// A layer in its own push and pop of the current matrix, only when scheduled.
void isolated(FrameRun& run, PlanCursor& cursor, FrameLayer layer)
{
    if (const ScheduledCall* c = cursor.take(layer)) {
        LayerScope scope(layerName(layer));
        glPushMatrix();
        runCall(run, *c);
        glPopMatrix();
        startRasterizing(run.paths);
    }
}

// A layer whose push and pop happen whether or not it is scheduled.
void alwaysWrapped(FrameRun& run, PlanCursor& cursor, FrameLayer layer)
{
    LayerScope scope(layerName(layer));
    glPushMatrix();
    if (const ScheduledCall* c = cursor.take(layer))
        runCall(run, *c);
    glPopMatrix();
}

void pulseRings(FrameRun& run, PlanCursor& cursor)
{
    LayerScope scope(layerName(FrameLayer::pulseRings));
    glPushMatrix();
    while (const ScheduledCall* c = cursor.take(FrameLayer::pulseRings)) {
        glPushMatrix();
        runCall(run, *c);
        glPopMatrix();
    }
    glPopMatrix();
    startRasterizing(run.paths);
}

void scenePass(FrameRun& run, PlanCursor& cursor)
{
    {
        LayerScope scope("scene-setup");
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, run.frame.passWidth, run.frame.passHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    isolated(run, cursor, FrameLayer::fogTunnel);
    isolated(run, cursor, FrameLayer::spinningMesh);
    isolated(run, cursor, FrameLayer::ringTunnel);
    pulseRings(run, cursor);
    alwaysWrapped(run, cursor, FrameLayer::tileRings);
    isolated(run, cursor, FrameLayer::zoomSwarm);
    FlatDrawingFog fog(run.paths);
    alwaysWrapped(run, cursor, FrameLayer::beatFlashes);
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

// Where the frame may, the layers go out as one additive stack where that keeps the picture.
bool stackedOverlayLayers(FrameRun& run, PlanCursor& cursor, float beat)
{
    const int count = cursor.countThrough(FrameLayer::flicker);
    if (count == 0)
        return false;
    if (!run.paths.sumStack) {
        reportPath("stack", run.literal ? "literal path" : run.scene.sums.stack.why.c_str());
        return false;
    }
    StackedTexture layers[FramePlan::capacity];
    const char* why = nullptr;
    const int stacked = stackedLayers(run.scene, run.frame, cursor.peek(), count, beat,
                                      run.depth == BandDepth::cleared, layers, &why);
    reportPath("stack", why);
    if (stacked == 0)
        return false;
    LayerScope scope("overlay-stack");
    auto literal = [&](const ScheduledCall& c) { runCall(run, c); };
    drawStackedOverlays(run.scene, run.frame, cursor.peek(), count, layers, stacked, literal);
    cursor.skip(count);
    return true;
}

void overlayLayers(FrameRun& run, PlanCursor& cursor, float beat)
{
    if (stackedOverlayLayers(run, cursor, beat))
        return;
    while (const ScheduledCall* c = cursor.peek()) {
        const FrameLayer layer = c->layer;
        if (layer > FrameLayer::flicker)
            return;
        LayerScope scope(layerName(layer));
        while (const ScheduledCall* same = cursor.take(layer))
            runCall(run, *same);
    }
}

void feedbackLayers(FrameRun& run, PlanCursor& cursor, bool freezeHeld)
{
    DemoScene& scene = run.scene;
    const FrameGeometry& frame = run.frame;
    {
        // Slot 24 is read by the inverted overlay alone, in the frame that copies it:
        // where the frame may, it is copied only for that overlay, and bound all the same.
        LayerScope scope("band-copy");
        if (!run.paths.copyOnlyRead || cursor.scheduled(FrameLayer::invertedOverlay))
            copyBandInto(scene.texture(TextureSlot::bandCopy), frame.bandCopy);
        else
            scene.texture(TextureSlot::bandCopy).bind();
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::invertedOverlay)) {
        LayerScope scope(layerName(FrameLayer::invertedOverlay));
        runCall(run, *c);
    }
    if (!freezeHeld) {
        LayerScope scope("freeze-copy");
        copyBandInto(scene.texture(TextureSlot::freezeCopy), frame.bandCopy);
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::freezeFrame)) {
        LayerScope scope(layerName(FrameLayer::freezeFrame));
        runCall(run, *c);
    }
    if (const ScheduledCall* c = cursor.take(FrameLayer::mirrorTiles)) {
        {
            LayerScope scope("mirror-copy");
            copyBandInto(scene.texture(TextureSlot::freezeCopy), frame.bandCopy);
        }
        LayerScope scope(layerName(FrameLayer::mirrorTiles));
        const PixelRect& tiles = frame.mirrorViewport;
        glViewport(tiles.x, tiles.y, tiles.width, tiles.height);
        runCall(run, *c);
    }
}

// The state every frame starts from, whatever the frame before it left: the current
// colour, coordinate and normal, the bound texture and the depth and blend state the
// first draws read. Both paths then start each frame alike, and neither has to leave
// behind what the other would.
void setStartingState()
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

// The exact shortcuts that are so only where every pass is stored in 8-bit steps:
// a pass left out as adding nothing, a flush between layers, another drawing order
// and fog left out all change a colour a driver keeps finer between flushes.
constexpr bool FramePaths::*finerColourBreaks[] = {&FramePaths::skipInvisible, &FramePaths::handOffLayers,
                                                   &FramePaths::nearestFirst, &FramePaths::pauseFlatFog};

bool breaksOnFinerColour(bool FramePaths::*path)
{
    return std::find(std::begin(finerColourBreaks), std::end(finerColourBreaks), path) != std::end(finerColourBreaks);
}

// The shortcuts a frame of this mode may take on this driver. The call-by-call path
// takes none, the exact ones included, so that it stays the oracle of every other.
// The sums only where this context's probe showed them to draw its own picture.
FramePaths framePaths(const DemoScene& scene, RenderMode mode, const PlanCursor& cursor)
{
    if (mode == RenderMode::literal)
        return FramePaths{};
    FramePaths paths = exactShortcuts();
    paths.skipCovered = cursor.scheduled(FrameLayer::spinningMesh);
    paths.drawIntoTargets = textureTargetsAvailable();
    paths.handOffLayers = softwareGlDrawsAlongside();
    paths.sumStack = scene.sums.stack.agrees && !whyNoStack();
    paths.sumFlashes = scene.sums.flashes.agrees;
    if (!scene.sums.eightBitPasses.agrees)
        for (bool FramePaths::*finer : finerColourBreaks)
            paths.*finer = false;
    return paths;
}

// The exact shortcuts the frame took, or why not; those it asks about as it draws
// report themselves.
void reportExactPaths(const DemoScene& scene, const FramePaths& paths, RenderMode mode, const PlanCursor& cursor)
{
    if (!pathHook) // the show itself does not listen
        return;
    const bool literal = mode == RenderMode::literal;
    const bool covering = cursor.scheduled(FrameLayer::fogTunnel) && cursor.scheduled(FrameLayer::spinningMesh);
    for (const NamedFramePath& p : framePathNames) {
        const std::string_view name = p.name;
        if (!p.exact || name == "targets")
            continue;
        if (name == "covered" && !covering)
            continue;
        // In the fast path only the hand-off is ever off where no threads draw alongside,
        // and those resting on 8-bit passes where the driver keeps finer colour.
        const SumVerdict& steps = scene.sums.eightBitPasses;
        const char* why = "no rasterizer threads";
        if (literal)
            why = "literal path";
        else if (!steps.agrees && breaksOnFinerColour(p.taken))
            why = steps.why.c_str();
        reportPath(p.name, paths.*p.taken ? nullptr : why);
    }
}

} // namespace

void proveSums(DemoScene& scene)
{
    if (!scene.sums.probed)
        scene.sums = probeSums();
}

void setFrameLayerHook(FrameLayerHook hook, void* user)
{
    layerHook = hook;
    layerHookUser = user;
}

void setFramePathHook(FramePathHook hook, void* user)
{
    pathHook = hook;
    pathHookUser = user;
}

void renderFrame(DemoScene& scene, int ms)
{
    scene.followWindowSize();
    if (!slotsFilled(scene))
        return;
    const FramePlan plan = planFrame(ms);
    PlanCursor cursor(plan);
    const RenderMode mode = renderMode();
    if (mode != RenderMode::literal)
        proveSums(scene);
    FrameRun run{scene, mode == RenderMode::literal, framePaths(scene, mode, cursor), scene.layout()};
    reportExactPaths(scene, run.paths, mode, cursor);
    scene.beginFrame();
    setStartingState();
    scenePass(run, cursor);
    {
        FlatDrawingFog fog(run.paths);
        {
            LayerScope scope("reduction-chain");
            const char* why = reductionChain(scene, run.paths);
            reportPath("targets", mode == RenderMode::literal ? "literal path" : why);
        }
        clearForComposition(run.frame);
        run.depth = depthClearsToFarthest() ? BandDepth::cleared : BandDepth::unknown;
        overlayLayers(run, cursor, plan.q.beat);
        feedbackLayers(run, cursor, plan.freezeHeld);
    }
    if (!scene.surface().direct) {
        LayerScope scope("scale-up");
        scene.endFrame();
    }
    if (plan.quit)
        scene.window->quitRequested = 1;
}
