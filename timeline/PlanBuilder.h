// Appends calls to a frame plan; shared by the 3D and the overlay halves of the schedule.
#pragma once

#include "beat/Beat.h"
#include "timeline/Schedule.h"

#include <cassert>

// Fills a FramePlan owned by the caller, which must outlive the builder. Each public method claims
// the next entry through next, which resets it, and then sets only the fields its kind of call
// uses. Calls are carried out in the order they are added, so planners must append layer by layer.
class PlanBuilder {
public:
    explicit PlanBuilder(FramePlan& plan) : plan(plan) {}

    void timed(CallOp op, FrameLayer layer, int32_t time, float a = 0.0f, float b = 0.0f)
    {
        ScheduledCall& c = next(op, layer);
        c.time = time;
        c.value[0] = a;
        c.value[1] = b;
    }

    void floats(CallOp op, FrameLayer layer, float a, float b)
    {
        ScheduledCall& c = next(op, layer);
        c.value[0] = a;
        c.value[1] = b;
    }

    void overlay(CallOp op, FrameLayer layer, float alpha, int32_t slot)
    {
        ScheduledCall& c = next(op, layer);
        c.value[0] = alpha;
        c.slot = slot;
    }

    void wave(FrameLayer layer, float alpha, float waveT, float waveS, float phase, int32_t slot)
    {
        ScheduledCall& c = next(CallOp::overlayWave, layer);
        // The four values keep the order in which the renderer hands them to overlayWave.
        c.value[0] = alpha;
        c.value[1] = waveT;
        c.value[2] = waveS;
        c.value[3] = phase;
        c.slot = slot;
    }

private:
    ScheduledCall& next(CallOp op, FrameLayer layer)
    {
        assert(plan.callCount < FramePlan::capacity);
        ScheduledCall& c = plan.calls[plan.callCount++];
        // Clears whatever the entry held, so fields a method leaves alone read as 0, the slot
        // included.
        c = ScheduledCall{op, layer, 0, {0.0f, 0.0f, 0.0f, 0.0f}, 0};
        return c;
    }

    FramePlan& plan;
};

void planScenePass(const FrameQuantities& q, PlanBuilder& out);
void planOverlays(const FrameQuantities& q, PlanBuilder& out, bool& freezeHeld);
