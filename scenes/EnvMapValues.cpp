// The reflective material's field of view over the show.
#include "scenes/EnvMap.h"

#include "scenes/SceneBeat.h"

namespace scenes {

// Gives the material's field of view: 95 degrees at rest, widening along a power curve in three
// beat sections and dropping back to 95 as each ends.
float envMapFieldOfView(int ms)
{
    return envMapFieldOfViewAt(beatOf(ms));
}

float envMapFieldOfViewAt(double b)
{
    if (within(b, 160, 192)) {
        const double x = (b - 160) / 32;
        return float(95 + 60 * x * x);
    }
    if (within(b, 192, 320)) {
        // The fourth power holds the widening back until late: beat 256 gives x = 0.5 and about
        // 99.7 degrees, and the end approaches 170.
        const double x = (b - 192) / 128;
        return float(95 + 75 * x * x * x * x);
    }
    if (within(b, 400, 558)) {
        const double x = (b - 400) / 158;
        return float(95 + 75 * x * x * x * x);
    }
    return 95;
}

} // namespace scenes
