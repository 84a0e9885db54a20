// The spinning mesh's pose for a beat.
#include "scenes/SpinningMesh.h"

#include "scenes/SceneBeat.h"

namespace scenes {

SpinningMeshPose spinningMeshPose(float beat)
{
    const double b = beat;
    const int h = truncInt(b / 2);
    const int whole = truncInt(b);
    return {11.25 * (b + 35 * h), (33 * whole) % 5, (70 * whole) % 3, (90 * whole) % 7};
}

} // namespace scenes
