// Which overlays the letterboxed composition draws at a beat, and with what.
#include "timeline/PlanBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a frame's beat quantities into the overlay calls of its composition. planOverlays runs one
// planner per layer, and each appends its calls through the PlanBuilder or none when its beat
// window is closed. Nothing is drawn here and no state is kept between frames; the one extra
// result is the freeze flag, which tells the renderer whether to leave out its freeze copy into
// slot 23.
constexpr int32_t imageSlot = 12;
constexpr int32_t mouthSlot = 13;
constexpr int32_t redSlot = 18;
constexpr int32_t passSlot = 2;
constexpr int32_t invertSlot = 24;
constexpr int32_t freezeSlot = 23;

void additive(PlanBuilder& out, FrameLayer layer, double alpha, int32_t slot)
{
    out.overlay(CallOp::overlayAdditive, layer, static_cast<float>(alpha), slot);
}

void planImageLayer(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    const double e2 = static_cast<double>(q.envelope) * q.envelope;
    if (within(b, 32.0, 160.0)) {
        // The weight grows with the square of the progress: beat 96 gives w = 0.5 and an alpha of
        // 0.05 times e2.
        const double w = (b - 32.0) / 128.0;
        additive(out, FrameLayer::imageLayer, 0.2 * w * w * e2, imageSlot);
    } else if (within(b, 336.0, 396.0)) {
        const double x = (b - 336.0) / 60.0;
        additive(out, FrameLayer::imageLayer, 0.2 * e2 * std::pow(x, 4) * (0.75 + 0.25 * std::sin(4.226312 * b)),
                 imageSlot);
    } else if (within(b, 192.0, 193.0) || within(b, 400.0, 401.0)) {
        // The same call goes out twice, so the two alphas sum to 1.9 times e2.
        additive(out, FrameLayer::imageLayer, 0.95 * e2, mouthSlot);
        additive(out, FrameLayer::imageLayer, 0.95 * e2, mouthSlot);
    }
}

// Fades the red image in over 12 beats and out over 12, at the start and again from beat 558. Beat
// 6 gives t = 0.25, beats 12 to 36 hold 1, and beat 42 gives 0.75. Between 48 and 558 no call is
// made, while from 606 on a call with alpha 0 still goes out.
void planRedImage(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    double t;
    if (b < 36.0)
        t = std::min(square(b / 12.0), 1.0);
    else if (b < 48.0)
        t = std::max(1.0 - square((b - 36.0) / 12.0), 0.0);
    else if (b < 558.0)
        return;
    else if (b < 594.0)
        t = std::min(square((b - 558.0) / 12.0), 1.0);
    else if (b < 606.0)
        t = std::max(1.0 - square((b - 594.0) / 12.0), 0.0);
    else
        t = 0.0;
    additive(out, FrameLayer::redImage, t * (0.9 + 0.1 * std::sin(11.837751664 * b)), redSlot);
}

// Alpha of slot i (3..9) in the glow stack from beat 32 on.
double glowAlpha(double b, int slot)
{
    // Outside the ramps x stays 1. Beat 96 gives x = 0.5, so slot 3 gets 0.125, slot 4 gets 0.25
    // and the other slots 1.
    double x = 1.0;
    if (b < 192.0)
        x = b / 192.0;
    else if (within(b, 320.0, 336.0))
        x = 1.0 - (b - 320.0) / 16.0;
    else if (within(b, 336.0, 400.0))
        x = (b - 336.0) / 64.0;
    if (slot == 3)
        return x * x * x;
    if (slot == 4)
        return x * x;
    return 1.0;
}

// The wave weight: the pulse on the first beat of each four, a falling edge on
// half-beats 5 and 6 of the other beats' group of eight, squared.
double waveWeight(const FrameQuantities& q)
{
    double v = 0.0;
    if (q.beatNumber % 4 == 0) {
        v = q.pulse;
    } else {
        // Counts half-beats within four beats. Values 5 and 6 run from 2.5 to 3.5, so the
        // half-beat shift below makes one unbroken fall from 1 to 0 across the beat boundary.
        const int k = static_cast<int>(2.0 * q.beat) % 8;
        if (k == 5 || k == 6)
            v = 1.0 - std::fmod(q.beat + 0.5, 1.0);
    }
    return v * v;
}

// Squaring after each slot makes the lower slots come in later: beat 20 gives slot 9 0.625, slot 8
// 0.390625 and slot 7 about 0.153.
void planEarlyGlow(double b, PlanBuilder& out)
{
    double a = b / 32.0;
    for (int32_t slot = 9; slot >= 4; --slot) {
        additive(out, FrameLayer::glowStack, a, slot);
        a = a * a;
    }
}

void planGlowStack(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    if (b < 32.0) {
        planEarlyGlow(b, out);
        return;
    }
    // Swings between about 0.004 and 2.01 once in 16 beats, and never reaches zero.
    const float amp = static_cast<float>(2.01 * (0.501 + 0.499 * std::sin(0.3927 * b)));
    const float w = static_cast<float>(waveWeight(q));
    const bool echo = b < 192.0 || within(b, 320.0, 400.0) || b >= 558.0;
    const bool waves = within(b, 32.0, 33.0) || within(b, 160.0, 161.0) || within(b, 192.0, 321.0)
        || within(b, 336.0, 337.0) || within(b, 400.0, 600.0);
    for (int32_t slot = 3; slot <= 9; ++slot) {
        const double o = glowAlpha(b, slot);
        additive(out, FrameLayer::glowStack, o, slot);
        if (echo) {
            // The echo is a second draw at half strength. It normally follows the slot's own
            // alpha, but from 160 to 192 it fades out by itself, and from 320 to 336 it holds
            // 0.625 while slots 3 and 4 fade.
            double u = o;
            if (within(b, 160.0, 192.0))
                u = square(1.0 - (b - 160.0) / 32.0);
            else if (within(b, 320.0, 336.0))
                u = 1.25;
            additive(out, FrameLayer::glowStack, 0.5 * u, slot);
        }
        if (waves && slot <= 5) {
            out.wave(FrameLayer::glowStack, w, amp, 50.0f, static_cast<float>(91.0 * b), slot);
            out.wave(FrameLayer::glowStack, w, amp, 50.0f, static_cast<float>(17.0 * b), slot);
            // The third wave reads slots 17 to 19 at a quarter of the weight.
            out.wave(FrameLayer::glowStack, static_cast<float>(0.25 * w), amp, 50.0f, static_cast<float>(13.0 * b),
                     slot + 14);
        }
    }
}

void planFlicker(const FrameQuantities& q, PlanBuilder& out)
{
    const double b = q.beat;
    if (!q.odd
        || !(within(b, 32.0, 160.0) || within(b, 190.0, 320.0) || within(b, 336.0, 396.0) || within(b, 400.0, 556.0)))
        return;
    // Peaks at 2 when the pulse is 1, at the start of an odd beat.
    const float e = static_cast<float>(2.0 * q.envelope * q.envelope);
    out.wave(FrameLayer::flicker, e, 0.02f, 80.0f, static_cast<float>(11.0 * b), passSlot);
    out.wave(FrameLayer::flicker, e, 80.0f, 0.02f, static_cast<float>(21.0 * b), passSlot);
    out.wave(FrameLayer::flicker, e, 0.02f, 80.0f, static_cast<float>(71.0 * b), passSlot);
    out.wave(FrameLayer::flicker, e, 80.0f, 0.02f, static_cast<float>(51.0 * b), passSlot);
}

bool invertedOverlayDrawn(double b)
{
    // Half-beat within four beats: beat 33.5 gives 67 % 8 = 3, which draws in the first pair of
    // windows but not in the second.
    const int k = static_cast<int>(2.0 * b) % 8;
    if (within(b, 32.0, 160.0) || within(b, 336.0, 396.0))
        return k == 0 || k == 3 || k == 5;
    if (within(b, 192.0, 320.0) || within(b, 400.0, 556.0))
        return k == 0 || k == 5;
    return false;
}

// Slot 23 is held through the first four beats of every 32-beat block.
void planFreezeFrame(const FrameQuantities& q, PlanBuilder& out, bool& held)
{
    const float quarter = q.beat * 0.25f;
    const int c = static_cast<int>(quarter) % 8;
    held = c == 0;
    // Beat 33 gives a quarter of 8.25, so the slot is held and m = 0.75 squared, 0.5625. When not
    // held, the call still goes out with alpha 0.
    const double m = held ? square(1.0 - std::fmod(quarter, 1.0f)) : 0.0;
    out.overlay(CallOp::overlayAdditiveFrame, FrameLayer::freezeFrame, static_cast<float>(m), freezeSlot);
}

} // namespace

void planOverlays(const FrameQuantities& q, PlanBuilder& out, bool& freezeHeld)
{
    // The order is binding: the renderer's cursor takes a layer only when it is the next call, so
    // a layer planned out of turn would be passed over.
    planImageLayer(q, out);
    planRedImage(q, out);
    planGlowStack(q, out);
    planFlicker(q, out);
    if (invertedOverlayDrawn(q.beat))
        out.overlay(CallOp::overlayInvertFrame, FrameLayer::invertedOverlay, 1.0f, invertSlot);
    planFreezeFrame(q, out, freezeHeld);
    if (q.odd && within(q.beat, 336.0, 396.0))
        out.overlay(CallOp::mirrorTiles, FrameLayer::mirrorTiles, 0.0f, freezeSlot);
}
