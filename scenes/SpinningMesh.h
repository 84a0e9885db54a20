// Spinning-mesh pose: a steady spin that jumps every two beats, plus small tilts.
#pragma once

namespace scenes {

struct SpinningMeshPose {
    double spin;  // degrees about (0.2, 1, 0.01)
    int tiltZ;    // degrees, (33 b) mod 5
    int tiltY;    // degrees, (70 b) mod 3
    int tiltX;    // degrees, (90 b) mod 7
};

SpinningMeshPose spinningMeshPose(float beat);

} // namespace scenes
