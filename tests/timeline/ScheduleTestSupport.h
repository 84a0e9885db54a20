// Helpers for the schedule tests: plans at beats and views of a plan's calls.
#pragma once

#include "beat/Beat.h"
#include "timeline/Schedule.h"

#include <vector>

inline FramePlan planAtBeat(double b)
{
    return planFrame(msAtBeat(b));
}

inline std::vector<ScheduledCall> callsOf(const FramePlan& plan, FrameLayer layer)
{
    std::vector<ScheduledCall> out;
    for (const ScheduledCall& c : plan)
        if (c.layer == layer)
            out.push_back(c);
    return out;
}

inline std::vector<CallOp> opsOf(const FramePlan& plan)
{
    std::vector<CallOp> out;
    for (const ScheduledCall& c : plan)
        out.push_back(c.op);
    return out;
}
