// Differences in 32 bits, as the tick count wraps; steps in exact fractions of a second.
#include "app/ShowClock.h"

namespace {

// Rounds towards minus infinity where C++ division truncates towards zero: one step back is -1000
// / 60, which gives -17 and not -16.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int32_t ShowClock::at(uint32_t tick) const
{
    if (held)
        return int32_t(uint32_t(heldMs) + uint32_t(floorDiv(steps * 1000, stepsPerSecond)));
    return int32_t(tick - base);
}

void ShowClock::seek(int32_t byMs)
{
    // The steps are kept, so the held frame moves by exactly byMs.
    if (held)
        heldMs = int32_t(uint32_t(heldMs) + uint32_t(byMs));
    else
        base -= uint32_t(byMs);
}

void ShowClock::pause(uint32_t tick)
{
    if (held)
        return;
    // Read before held is set, while at() still follows the running clock.
    heldMs = at(tick);
    steps = 0;
    held = true;
}

void ShowClock::resume(uint32_t tick)
{
    if (!held)
        return;
    base = tick - uint32_t(at(tick));
    held = false;
}

void ShowClock::step(int32_t by)
{
    if (held)
        steps += by;
}
