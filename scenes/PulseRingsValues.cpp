// Pulse-ring brightness: gates at the section ends and the rhythm cut.
#include "scenes/PulseRings.h"

#include "scenes/SceneBeat.h"

#include <cmath>

namespace {

// Beat positions within the 64-beat cycle where the tube goes dark and recovers.
constexpr double rhythm[] = {0,  2,  4,    5.5,  8,  9,  10,   12, 13.5, 16, 18,   20, 21.5, 24, 25,
                             26, 26.5, 28, 29,   30, 30.5, 31.5, 32, 34,  36, 37,   37.5, 40, 41, 42,
                             44, 45.5, 48, 50,   52, 53.5, 56,   57, 58,  58.5, 60, 61,   62, 62.5};

double gate(double b)
{
    if (within(b, 191, 192))
        return std::pow(1 - (b - 191), 5);
    if (within(b, 398, 400))
        return 0;
    return 1;
}

double rhythmCut(double b)
{
    const double pos = 128 * std::fmod(b / 64, 1.0);
    const int step = scenes::truncInt(pos);
    double cut = 1;
    for (double c : rhythm)
        if (scenes::truncInt(2 * c) == step)
            cut *= std::pow(pos - 2 * c, 3);
    return cut;
}

} // namespace

namespace scenes {

double pulseRingsBrightness(double b, double brightness)
{
    double br = gate(b) * brightness;
    if (within(b, 160, 192))
        br *= rhythmCut(b);
    return br;
}

} // namespace scenes
