// Thirty glowing rings in ten groups of three, sliding along the view axis.
#include "scenes/RingTunnel.h"

#include "assets/DemoScene.h"
#include "scenes/SceneBeat.h"

#include <cmath>

namespace scenes {

double ringTunnelBrightness(double b)
{
    auto cube = [](double v) { return v * v * v; };
    if (inRange(b, 160, 192))
        return cube(1 - (b - 160) / 32);
    if (inRange(b, 320, 336))
        return cube(1 - (b - 320) / 16);
    if (inRange(b, 396, 398))
        return cube(1 - (b - 396) / 2);
    if (inRange(b, 398, 400))
        return 0;
    return 1;
}

int ringFirstBandSegments(int group)
{
    const int i = 2 * group + 1;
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

void DemoScene::renderRingTunnel(int ms)
{
    using namespace scenes;
    const float beat = beatOf(ms);
    applyCameraPath(beat);
    const double b = beat;
    const double f = ringTunnelBrightness(b);
    const double sway = std::sin(0.19635 * b);
    const int m = ringSharedSegments(b);
    Texture* texture = textures[11];
    for (int j = 0; j < 10; ++j) {
        const int i = 2 * j + 1, a = 6 * j + 3, p = 14 * j + 7, w = 20 * j + 10;
        const double q = ringFade(b, i);
        const double alpha = (1 - q) * f;
        const double h = 400 - 99 * q * sway;
        const double z1 = 2500 * std::sin(0.3927 * (0.5 * i + b / 16));
        const double z2 = 2500 * std::sin(0.3927 * (0.25 * i + b / 8));
        const double turn = (3.03 * std::sin(0.1 * i * b) + p + 3 * b + 45) * 0.002777777777777778;
        drawRingBand(ringFirstBandSegments(j), turn, alpha, a + 150, z1 - h, z1 + h, 0, 4, 0, 1, texture);
        drawRingBand(m, 0, alpha, 150, z2 - h, z2 + h, 0, 4, 0, 1, texture);
        drawRingBand(m, 0, alpha, w + 155, z2 - h, z2 + h, 0, 4, 0, 1, texture);
    }
}
