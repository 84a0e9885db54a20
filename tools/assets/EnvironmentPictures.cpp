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

Rgb chromeSky(const Direction& d, const Noise& noise)
{
    const double az = std::atan2(d.x, -d.z);
    if (d.y >= 0) {
        const double up = std::pow(d.y, 0.6);
        Rgb sky = mix({1.05, 1.05, 1.08}, {0.42, 0.62, 0.98}, up);
        const double clouds = noise.fbm(az * 3, std::log(d.y + 0.05) * 2.5, 5, 0, 0);
        sky = mix(sky, {1.0, 1.0, 1.02}, smoothstep(0.05, 0.5, clouds) * 0.45 * (1 - up * 0.5));
        double lights = softbox(d, 0.5, 0.55, 0.28, 0.1) + softbox(d, -1.1, 0.35, 0.12, 0.3) +
                        softbox(d, 2.4, 0.2, 0.4, 0.06);
        return sky + Rgb{0.5, 0.5, 0.5} * lights;
    }
    // Dark just under the horizon, lighter towards the floor below: the band
    // that makes a reflection read as polished metal.
    const double down = std::pow(-d.y, 0.5);
    Rgb ground = mix({0.1, 0.085, 0.08}, {0.5, 0.46, 0.44}, smoothstep(0.0, 0.7, down));
    const double grain = noise.fbm(d.x / (d.y - 0.05) * 2, d.z / (d.y - 0.05) * 2, 4);
    ground = ground * (0.85 + 0.3 * grain);
    const double horizonLine = std::exp(-std::pow(d.y / 0.02, 2));
    return ground + Rgb{0.7, 0.72, 0.75} * horizonLine;
}

Rgb sunsetSky(const Direction& d, const Noise& noise)
{
    const double az = std::atan2(d.x, -d.z);
    if (d.y >= 0) {
        const double up = std::pow(d.y, 0.5);
        Rgb sky = mix({1.15, 0.72, 0.32}, {0.35, 0.22, 0.62}, up);
        const double bands = noise.fbm(az * 2, d.y * 9, 5);
        sky = mix(sky, {1.1, 0.5, 0.55}, smoothstep(0.0, 0.6, bands) * 0.5);
        const double sunAngle = std::acos(std::clamp(d.x * 0.3 + d.y * 0.25 - d.z * 0.92, -1.0, 1.0));
        const double sun = std::exp(-std::pow(sunAngle / 0.12, 2)) + 0.35 * std::exp(-sunAngle / 0.5);
        return sky + Rgb{1.0, 0.85, 0.55} * sun;
    }
    // A dark sea of ripple rings around a point below the viewer.
    const double t = -1 / (d.y - 0.02);
    const double gx = d.x * t, gz = d.z * t;
    const double dist = std::sqrt(gx * gx + (gz + 1.5) * (gz + 1.5));
    const double rings = 0.5 + 0.5 * std::cos(dist * 9 + 2 * noise.fbm(gx, gz, 3));
    const double fade = std::exp(-dist * 0.25);
    Rgb sea = mix({0.08, 0.2, 0.26}, {0.18, 0.5, 0.55}, std::pow(-d.y, 0.7));
    sea = sea + Rgb{0.9, 0.55, 0.3} * (rings * rings * rings * fade * 0.6);
    const double horizonGlow = std::exp(-std::pow(d.y / 0.03, 2));
    return sea + Rgb{1.0, 0.7, 0.4} * horizonGlow;
}

Image sphereMap(int width, int height, Rgb (*environment)(const Direction&, const Noise&), uint32_t seed)
{
    const Noise noise(seed);
    return renderImage(
        width, height,
        [&](double u, double v) { return tonemap(environment(reflectedDirection(u, v), noise) * 1.9); }, 3);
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
