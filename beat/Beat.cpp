// The inverse of the frame clock.
#include "beat/Beat.h"

#include <limits>

int32_t msAtBeat(double beat)
{
    // beatAt never falls as the time grows, but far from the show a float beat
    // spans many milliseconds, so search rather than step from an estimate.
    const float target = static_cast<float>(beat);
    int64_t low = std::numeric_limits<int32_t>::min();
    int64_t high = std::numeric_limits<int32_t>::max();
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (beatAt(static_cast<int32_t>(mid)) < target)
            low = mid + 1;
        else
            high = mid;
    }
    return static_cast<int32_t>(low);
}
