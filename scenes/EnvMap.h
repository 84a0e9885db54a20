// The field of view of the environment-mapped material, a function of show time.
#pragma once

namespace scenes {

// Vertical field of view in degrees for beginEnvMap and beginEnvMapAlt.
float envMapFieldOfView(int ms);
float envMapFieldOfViewAt(double beat);

} // namespace scenes
