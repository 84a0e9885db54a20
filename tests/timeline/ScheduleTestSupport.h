// Helpers for the schedule tests: show times for beats and views of a plan's calls.
#pragma once

#include "timeline/Schedule.h"

#include <vector>

// The first whole millisecond whose beat is at least b.
inline int32_t msAtBeat(double b)
{
    int32_t ms = static_cast<int32_t>((b + 1.0) * 1000.0 / 3.0) - 3;
    while (beatAt(ms) < b)
        ++ms;
    return ms;
}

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
