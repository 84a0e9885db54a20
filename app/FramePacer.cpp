// The pacer's rules: slower soon after frames start missing their interval, faster
// only after a long run of frames that would nearly all fit the faster one with room
// to spare.
#include "app/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
        // Few late ones, so that going faster does not soon go slower again; and room
        // to spare in nearly all.
        const double faster = period * (current - 1);
        std::vector<double> sorted(recent.begin(), recent.end());
        std::sort(sorted.begin(), sorted.end());
        const size_t late = size_t(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), faster));
        if (late <= size_t(fastLate) && sorted[n * 9 / 10] <= faster * fastMargin)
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
