// Zoom-swarm values: the copy window, the look and the copies' extra scale.
#include "scenes/ZoomSwarm.h"

#include "scenes/SceneBeat.h"

#include <algorithm>
#include <cmath>

namespace scenes {

SwarmWindow swarmCopyWindow(int ms)
{
    const double x = ms * 0.006666666666666667;
    return {std::max(0, truncInt(x - 10)), truncInt(x + 90)};
}

SwarmLook swarmLook(double b)
{
    if (within(b, 320, 336) || b >= 558)
        return SwarmLook::lit;
    return b >= 400 ? SwarmLook::envMapAlt : SwarmLook::envMap;
}

SwarmCopyScale swarmCopyScale(double b)
{
    if (!(within(b, 0, 320) || b >= 336))
        return {false, false, 1};
    if (within(b, 190, 192))
        return {true, true, float(std::pow(1 - (b - 190) / 2, 3))};
    return {true, false, 1};
}

} // namespace scenes
