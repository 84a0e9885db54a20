// A narrow tube of nine fire-textured bands whose brightness follows a rhythm.
#include "scenes/PulseRings.h"

#include "assets/DemoScene.h"
#include "render/FramePaths.h"
#include "scenes/RingTunnel.h"
#include "scenes/SceneBeat.h"
#include "scenes/SceneDrawing.h"

#include <cmath>

// Draws nine nested bands around the z axis through drawRingBand, each with the beat's shared
// brightness and its own fade. That fade drives both the opacity and the half length h. The camera
// comes first because the bands add no matrix of their own.
void renderPulseRings(DemoScene& scene, int ms, float brightness, const FramePaths& paths)
{
    using namespace scenes;
    const float beat = beatOf(ms);
    applyCameraPath(beat);
    const double b = beat;
    const double br = pulseRingsBrightness(b, brightness);
    const double sway = std::sin(0.19635 * b);
    for (int i = 1; i <= 9; ++i) {
        const double q = float(ringFade(b, i));
        const double h = 340 - 9 * q * sway;
        const double zc = 25 * std::sin(0.3927 * (0.5 * i + b / 16));
        const double turn = (3.03 * std::sin(0.1 * i * b) + 7 * i + 3 * b + 45 * (i % 2)) * 0.027777777777777776;
        // Band 1 has 5 sides at radius 17.5, band 9 has 13 at 21.5.
        drawRingBand(i + 4, turn, (1 - q) * br, 0.5 * i + 17, zc - h, zc + h, 0, 1.5 * i + 1, 0, 1,
                     &scene.texture(TextureSlot::firePicture),
                     paths);
    }
}
