// Fog-tunnel values that depend only on the beat: the pulsing fog, the spin and
// which parts are drawn.
#pragma once

namespace scenes {

struct FogTunnelFrame {
    double tint;        // p
    double brightness;  // o, never negative
    float fogColour[4]; // also the clear colour; components may be negative
    float fogEnd;       // eye-space distance where the fog is complete
    double spin;        // D: the beat, or its negative
    bool drawsAnything; // false below beat 32
    bool rings;
    int gridSize;       // J, 0..7
    bool grid;
};

FogTunnelFrame fogTunnelFrame(float beat);

} // namespace scenes
