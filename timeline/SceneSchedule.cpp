// Which 3D layers the scene pass draws at a beat, and with what.
#include "timeline/PlanBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns false when the spinning mesh is not drawn.
bool spinningMeshTime(const FrameQuantities& q, int32_t& time)
{
    const double b = q.beat;
    // Held as a double so the 2.5 and 3.0 factors multiply without integer rounding; the casts
    // then drop the fraction. These short windows ignore q.odd, unlike the long ones below.
    const double o = q.sceneTime;
    if (within(b, 398.0, 398.25))
        time = 2 * q.sceneTime;
    else if (within(b, 398.5, 398.75))
        time = static_cast<int32_t>(o * 2.5);
    else if (within(b, 399.0, 399.5))
        time = static_cast<int32_t>(o * 3.0);
    else if (q.odd && (within(b, 336.0, 396.0) || b >= 400.0))
        time = q.sceneTime + 5000;
    else
        return false;
    return true;
}

void planPulseRings(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    const int32_t o = q.sceneTime;
    auto ring = [&](int32_t time, double brightness) {
        out.timed(CallOp::pulseRings, FrameLayer::pulseRings, time, static_cast<float>(brightness));
    };
    if (b < 32.0) {
        ring(o, 1.0);
    } else if (b < 160.0) {
        // The seventh power keeps the rings almost dark for most of the span: at beat 96 the
        // brightness is 0.02 * 0.5^7, about 0.00016, and it nears 0.02 only towards beat 160.
        ring(o, 0.02 * std::pow((b - 32.0) / 128.0, 7));
    } else if (b < 192.0) {
        const double w = (b - 32.0) / 128.0;
        const double v = (b - 160.0) / 32.0;
        // w carries on past 1 here, so the slow rise continues while v adds a quicker one: at beat
        // 176, w is 1.125 and v is 0.5, giving about 0.071 + 0.0625 = 0.13.
        double h = std::min(0.035 * std::pow(w, 6) + 0.25 * v * v, 1.0);
        // The last beat fades out by a cube: at 191.5 the factor is 0.125.
        if (b >= 191.0)
            h *= std::pow(1.0 - (b - 191.0), 3);
        h = std::max(h, 0.0);
        ring(o, h);
        // A second set at double speed, weighted by v so that it enters from nothing at beat 160.
        ring(2 * o, v * h);
    } else if (within(b, 336.0, 396.0)) {
        ring(o, 0.02 * std::pow((b - 336.0) / 60.0, 7));
    } else if (b >= 400.0) {
        ring(o, 1.0);
        if (within(b, 464.0, 558.0)) {
            // Not clamped: 0.0078 at beat 496, 1 at 528 and about 14 near 558.
            const double g = std::pow((b - 464.0) / 64.0, 7);
            ring(static_cast<int32_t>(o * 2.5), g);
            // Time runs backwards here, since a larger o gives a smaller value: o = 100000 gives
            // 15850000.
            ring(static_cast<int32_t>(16000000.0 - 1.5 * o), g);
        }
    }
}

bool tileRingsDrawn(double b)
{
    return b < 32.0 || within(b, 96.0, 192.0) || within(b, 256.0, 336.0) || b >= 496.0;
}

bool zoomSwarmDrawn(const FrameQuantities& q)
{
    const double b = q.beat;
    // The odd test gates only these long windows; the ones below draw on even and odd frames
    // alike, and the three around beat 398 are those of spinningMeshTime.
    if (q.odd && (within(b, 32.0, 160.0) || within(b, 336.0, 396.0) || b >= 400.0))
        return true;
    return within(b, 160.0, 192.0) || within(b, 320.0, 336.0) || within(b, 398.0, 398.25)
        || within(b, 398.5, 398.75) || within(b, 399.0, 399.5);
}

void planBeatFlashes(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    if (within(b, 32.0, 33.0) || within(b, 192.0, 337.0) || within(b, 400.0, 563.0)) {
        double s = 0.1;
        if (within(b, 320.0, 336.0)) {
            // A squared fade over 16 beats: at 328, x is 0.5 and s is 0.025. From 336 to 337 the
            // strength is back at the full 0.1.
            const double x = 1.0 - (b - 320.0) / 16.0;
            s = 0.1 * x * x;
        }
        out.floats(CallOp::beatFlashes, FrameLayer::beatFlashes, q.beat, static_cast<float>(0.47 * s));
    } else if (within(b, 96.0, 160.0)) {
        out.floats(CallOp::beatFlashes, FrameLayer::beatFlashes, q.beat, 0.047f);
    }
}

} // namespace

void planScenePass(const FrameQuantities& q, PlanBuilder& out)
{
    out.timed(CallOp::fogTunnel, FrameLayer::fogTunnel, q.sceneTime);
    // Read only when spinningMeshTime returns true, as it sets no time otherwise.
    int32_t spinTime = 0;
    if (spinningMeshTime(q, spinTime))
        out.timed(CallOp::spinningMesh, FrameLayer::spinningMesh, spinTime);
    out.timed(CallOp::ringTunnel, FrameLayer::ringTunnel, q.sceneTime);
    planPulseRings(q, out);
    if (tileRingsDrawn(q.beat))
        out.floats(CallOp::tileRings, FrameLayer::tileRings, q.beat, q.tileFade);
    if (zoomSwarmDrawn(q))
        out.timed(CallOp::zoomSwarm, FrameLayer::zoomSwarm, q.sceneTime, q.beat);
    planBeatFlashes(q, out);
}
