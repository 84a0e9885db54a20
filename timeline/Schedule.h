// The scene schedule: for one show time, every scheduled call of the frame with its
// arguments, in the order the frame makes them. The frame executor and the timeline
// dump both read this one plan.
#pragma once

#include "timeline/BeatClock.h"

#include <array>
#include <cstdint>

enum class CallOp : uint8_t {
    fogTunnel,          // time
    spinningMesh,       // time
    ringTunnel,         // time
    pulseRings,         // time, brightness
    tileRings,          // beat, shade
    zoomSwarm,          // time, beat
    beatFlashes,        // beat, strength
    overlayAdditive,    // alpha, slot
    overlayWave,        // alpha, waveT, waveS, phase, slot
    overlayInvertFrame, // alpha, slot
    overlayAdditiveFrame, // alpha, slot
    mirrorTiles,        // slot
};

// The layer a call belongs to, in the order the frame draws them (the executor relies
// on it), for executing the frame's structure and timing it.
enum class FrameLayer : uint8_t {
    fogTunnel,
    spinningMesh,
    ringTunnel,
    pulseRings,
    tileRings,
    zoomSwarm,
    beatFlashes,
    imageLayer,
    redImage,
    glowStack,
    flicker,
    invertedOverlay,
    freezeFrame,
    mirrorTiles,
};

struct ScheduledCall {
    CallOp op;
    FrameLayer layer;
    int32_t time;    // milliseconds, for the operations that take one
    float value[4];  // the float arguments in their order
    int32_t slot;    // texture slot, for the overlays
};

struct FramePlan {
    static constexpr int capacity = 64;

    FrameQuantities q;
    std::array<ScheduledCall, capacity> calls;
    int callCount;
    bool freezeHeld;    // slot 23 keeps its contents this frame
    bool quit;          // the frame ends the show

    const ScheduledCall* begin() const { return calls.data(); }
    const ScheduledCall* end() const { return calls.data() + callCount; }
};

FramePlan planFrame(int32_t ms);

const char* callName(CallOp op);
const char* layerName(FrameLayer layer);
