// Sphere-mapped reflections for the chrome meshes: what a mirror ball would show
// of a sky, a horizon and a floor, seen from the front.
#include "tools/assets/Noise.h"
#include "tools/assets/Pictures.h"

#include <algorithm>
#include <cmath>

namespace {

struct Direction {
    double x, y, z; // y up, z towards the viewer
};

// The reflected direction for a point of the sphere map; points outside the disc
// take the direction at its rim, so the rim never shows as a hard edge.
Direction reflectedDirection(double u, double v)
{
    double px = 2 * u - 1, py = 1 - 2 * v;
    const double r2 = px * px + py * py;
    if (r2 > 0.998) {
        const double k = std::sqrt(0.998 / r2);
        px *= k;
        py *= k;
    }
    const double nz = std::sqrt(std::max(0.0, 1 - px * px - py * py));
    return {2 * nz * px, 2 * nz * py, 2 * nz * nz - 1};
}

// A soft rectangular studio light centred on a direction's azimuth and elevation.
double softbox(const Direction& d, double azimuth, double elevation, double halfWidth, double halfHeight)
{
    const double az = std::atan2(d.x, -d.z), el = std::asin(std::clamp(d.y, -1.0, 1.0));
    double da = std::fabs(az - azimuth);
    da = std::min(da, 6.283185307179586 - da);
    const double ex = da / halfWidth, ey = std::fabs(el - elevation) / halfHeight;
    const double e = std::pow(std::pow(ex, 6) + std::pow(ey, 6), 1.0 / 6);
    return 1 - smoothstep(0.8, 1.0, e);
}

// The reflections are added to the dark base less a half (signed addition), and
// the frame later piles up blurred copies of itself: so the surroundings stay
// dim and only the lights and the horizon line flare.
Rgb chromeSky(const Direction& d, const Noise& noise)
{
    const double az = std::atan2(d.x, -d.z);
    const double horizonLine = std::exp(-std::pow(d.y / 0.018, 2));
    if (d.y >= 0) {
        const double up = std::pow(d.y, 0.6);
        Rgb sky = mix({0.5, 0.53, 0.58}, {0.14, 0.2, 0.36}, up);
        const double clouds = noise.fbm(az * 3, std::log(d.y + 0.05) * 2.5, 5, 0, 0);
        sky = sky + Rgb{0.1, 0.1, 0.11} * (smoothstep(0.05, 0.5, clouds) * (1 - up * 0.5));
        const double lights = softbox(d, 0.5, 0.55, 0.28, 0.1) + softbox(d, -1.1, 0.35, 0.12, 0.3) +
                              softbox(d, 2.4, 0.2, 0.4, 0.06) + softbox(d, -2.3, 0.9, 0.5, 0.05);
        return sky + Rgb{0.9, 0.9, 0.9} * lights + Rgb{0.6, 0.62, 0.65} * horizonLine;
    }
    const double down = std::pow(-d.y, 0.5);
    Rgb ground = mix({0.03, 0.028, 0.027}, {0.26, 0.24, 0.23}, smoothstep(0.0, 0.8, down));
    const double grain = noise.fbm(d.x / (d.y - 0.05) * 2, d.z / (d.y - 0.05) * 2, 4);
    ground = ground * (0.8 + 0.4 * grain);
    return ground + Rgb{0.6, 0.62, 0.65} * horizonLine;
}

Rgb sunsetSky(const Direction& d, const Noise& noise)
{
    const double az = std::atan2(d.x, -d.z);
    if (d.y >= 0) {
        const double up = std::pow(d.y, 0.5);
        Rgb sky = mix({0.62, 0.38, 0.18}, {0.14, 0.08, 0.28}, up);
        const double bands = noise.fbm(az * 2, d.y * 9, 5);
        sky = sky + Rgb{0.22, 0.07, 0.1} * smoothstep(0.0, 0.6, bands);
        const double sunAngle = std::acos(std::clamp(d.x * 0.3 + d.y * 0.25 - d.z * 0.92, -1.0, 1.0));
        const double sun = std::exp(-std::pow(sunAngle / 0.12, 2)) + 0.25 * std::exp(-sunAngle / 0.4);
        return sky + Rgb{1.0, 0.85, 0.55} * sun;
    }
    // A dark sea of ripple rings around a point below the viewer.
    const double t = -1 / (d.y - 0.02);
    const double gx = d.x * t, gz = d.z * t;
    const double dist = std::sqrt(gx * gx + (gz + 1.5) * (gz + 1.5));
    const double rings = 0.5 + 0.5 * std::cos(dist * 9 + 2 * noise.fbm(gx, gz, 3));
    const double fade = std::exp(-dist * 0.25);
    Rgb sea = mix({0.03, 0.08, 0.1}, {0.08, 0.24, 0.27}, std::pow(-d.y, 0.7));
    sea = sea + Rgb{0.9, 0.55, 0.3} * (rings * rings * rings * fade * 0.5);
    const double horizonGlow = std::exp(-std::pow(d.y / 0.03, 2));
    return sea + Rgb{1.0, 0.7, 0.4} * horizonGlow;
}

// Linear up to 0.8, then rolling off towards 1, so lights saturate softly.
Rgb shoulder(Rgb c)
{
    auto f = [](double v) { return v < 0.8 ? v : 0.8 + 0.2 * (1 - std::exp(-(v - 0.8) / 0.2)); };
    return {f(c.r), f(c.g), f(c.b)};
}

Image sphereMap(int width, int height, Rgb (*environment)(const Direction&, const Noise&), uint32_t seed)
{
    const Noise noise(seed);
    return renderImage(
        width, height,
        [&](double u, double v) { return shoulder(environment(reflectedDirection(u, v), noise)); }, 3);
}

} // namespace

Image makeChromeEnvironment(int width, int height)
{
    return sphereMap(width, height, chromeSky, 101);
}

Image makeSunsetEnvironment(int width, int height)
{
    return sphereMap(width, height, sunsetSky, 202);
}
