// The pacer's rules: slower soon after frames start missing their interval, faster
// only after a long run of frames that would fit the faster one with room to spare.
#include "app/FramePacer.h"

#include <algorithm>
#include <cmath>

FramePacer::FramePacer(double refreshHz) : period(1000.0 / (refreshHz > 0.0 ? refreshHz : 60.0)) {}

int FramePacer::add(double frameMs)
{
    recent.push_back(frameMs);
    if (recent.size() > size_t(fastWindow))
        recent.pop_front();
    const size_t n = recent.size();
    if (current < maxDivisor && n >= size_t(slowWindow)) {
        const auto late = std::count_if(recent.end() - slowWindow, recent.end(),
                                        [&](double ms) { return ms > intervalMs(); });
        if (late >= slowFrames) {
            change(+1);
            return current;
        }
    }
    if (current > 1 && n >= size_t(fastWindow)) {
        const double faster = period * (current - 1) * fastMargin;
        if (std::all_of(recent.begin(), recent.end(), [&](double ms) { return ms <= faster; }))
            change(-1);
    }
    return current;
}

void FramePacer::change(int by)
{
    current += by;
    ++changed;
    // The frames before the change say nothing of how the new rate holds.
    recent.clear();
}

double showTime(double now, const double* lastShown, double intervalMs, double expectedMs)
{
    const double ready = now + std::max(expectedMs, 0.0);
    if (!lastShown || intervalMs <= 0.0)
        return ready;
    const double steps = std::max(1.0, std::ceil((ready - *lastShown) / intervalMs));
    return *lastShown + steps * intervalMs;
}
