// Thirty glowing rings in ten groups of three, sliding along the view axis.
#include "scenes/RingTunnel.h"

#include "assets/DemoScene.h"
#include "render/FramePaths.h"
#include "scenes/SceneBeat.h"
#include "scenes/SceneDrawing.h"

#include <cmath>

// Draws ten groups of three additive bands through drawRingBand, all under one camera transform.
// In a group the first band slides by z1 and turns, while the other two share z2, a segment count
// and a fixed start angle. One fade per group sets the opacity of all three and varies their half
// length h.
void renderRingTunnel(DemoScene& scene, int ms, const FramePaths& paths)
{
    using namespace scenes;
    const float beat = beatOf(ms);
    applyCameraPath(beat);
    const double b = beat;
    const double f = ringTunnelBrightness(b);
    const double sway = std::sin(0.19635 * b);
    const int m = ringSharedSegments(b);
    Texture* texture = &scene.texture(TextureSlot::ringPicture);
    for (int j = 0; j < 10; ++j) {
        // Group 0 gets i = 1, a = 3, p = 7, w = 10; group 9 gets 19, 57, 133, 190.
        const int i = 2 * j + 1, a = 6 * j + 3, p = 14 * j + 7, w = 20 * j + 10;
        const double q = ringFade(b, i);
        const double alpha = (1 - q) * f;
        const double h = 400 - 99 * q * sway;
        const double z1 = 2500 * std::sin(0.3927 * (0.5 * i + b / 16));
        const double z2 = 2500 * std::sin(0.3927 * (0.25 * i + b / 8));
        const double turn = (3.03 * std::sin(0.1 * i * b) + p + 3 * b + 45) * 0.002777777777777778;
        drawRingBand(ringFirstBandSegments(j), turn, alpha, a + 150, z1 - h, z1 + h, 0, 4, 0, 1, texture, paths);
        drawRingBand(m, 0, alpha, 150, z2 - h, z2 + h, 0, 4, 0, 1, texture, paths);
        drawRingBand(m, 0, alpha, w + 155, z2 - h, z2 + h, 0, 4, 0, 1, texture, paths);
    }
}
