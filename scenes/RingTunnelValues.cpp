// Ring-tunnel values: brightness, segment counts and the per-beat fade.
#include "scenes/RingTunnel.h"

#include "scenes/SceneBeat.h"

#include <cmath>

namespace scenes {

// Plain functions of the beat or an index, holding no state, so a seek to any beat gives the same
// picture as playing up to it.
double ringTunnelBrightness(double b)
{
    if (within(b, 160, 192))
        return cube(1 - (b - 160) / 32);
    if (within(b, 320, 336))
        return cube(1 - (b - 320) / 16);
    if (within(b, 396, 398))
        return cube(1 - (b - 396) / 2);
    if (within(b, 398, 400))
        return 0;
    return 1;
}

int ringFirstBandSegments(int group)
{
    const int i = 2 * group + 1;
    // Truncation cuts toward zero: group 4 has i = 9, the product is about -2.44, cut to -2,
    // giving 9 segments.
    return 7 - truncInt(-4 * std::cos(0.03927 * i) * std::sin(0.07854 * i));
}

int ringSharedSegments(double b)
{
    return 7 - truncInt(-4 * std::sin(1.5708 * b) * std::cos(0.7854 * b));
}

double ringFade(double b, int i)
{
    return 1 - frac(b) * (std::sin(3.1416 * (0.66 * i + b)) * std::cos(1.5708 * (0.5 * i + b)) + 1) * 0.5;
}

} // namespace scenes
