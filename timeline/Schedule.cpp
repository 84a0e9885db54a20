// The frame plan: the quantities, the scene pass, the overlays and the end of the show.
#include "timeline/Schedule.h"

#include "timeline/PlanBuilder.h"

// Turns a show time into the full plan of one frame, and gives calls and layers their printable
// names. The quantities are worked out once and stored in the plan; the scene pass and then the
// overlays read them and add their calls through one PlanBuilder, so that order is the drawing
// order.
FramePlan planFrame(int32_t ms)
{
    FramePlan plan;
    plan.q = frameQuantities(ms);
    // FramePlan has no default initializers, so the count and the flag are set before the builder
    // is made. Entries of calls beyond callCount stay unset, and end() stops short of them.
    plan.callCount = 0;
    plan.freezeHeld = false;
    PlanBuilder out(plan);
    planScenePass(plan.q, out);
    planOverlays(plan.q, out, plan.freezeHeld);
    plan.quit = plan.q.beat >= 606.0f;
    return plan;
}

const char* callName(CallOp op)
{
    switch (op) {
    case CallOp::fogTunnel: return "renderFogTunnel";
    case CallOp::spinningMesh: return "renderSpinningMesh";
    case CallOp::ringTunnel: return "renderRingTunnel";
    case CallOp::pulseRings: return "renderPulseRings";
    case CallOp::tileRings: return "renderTileRings";
    case CallOp::zoomSwarm: return "renderZoomSwarm";
    case CallOp::beatFlashes: return "drawBeatFlashes";
    case CallOp::overlayAdditive: return "overlayAdditive";
    case CallOp::overlayWave: return "overlayWave";
    case CallOp::overlayInvertFrame: return "overlayInvertFrame";
    case CallOp::overlayAdditiveFrame: return "overlayAdditiveFrame";
    case CallOp::mirrorTiles: return "drawMirrorTiles";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler that
    // checks enum switches can report a new operation left without a name.
    return "?";
}

const char* layerName(FrameLayer layer)
{
    switch (layer) {
    case FrameLayer::fogTunnel: return "fog-tunnel";
    case FrameLayer::spinningMesh: return "spinning-mesh";
    case FrameLayer::ringTunnel: return "ring-tunnel";
    case FrameLayer::pulseRings: return "pulse-rings";
    case FrameLayer::tileRings: return "tile-rings";
    case FrameLayer::zoomSwarm: return "zoom-swarm";
    case FrameLayer::beatFlashes: return "beat-flashes";
    case FrameLayer::imageLayer: return "image";
    case FrameLayer::redImage: return "red-image";
    case FrameLayer::glowStack: return "glow-stack";
    case FrameLayer::flicker: return "flicker";
    case FrameLayer::invertedOverlay: return "inverted-overlay";
    case FrameLayer::freezeFrame: return "freeze-frame";
    case FrameLayer::mirrorTiles: return "mirror-tiles";
    }
    return "?";
}
