// Full-frame pictures: the red smoke of the opening and the end, and two views
// down a pillared hall, traced one ray per sample.
#include "tools/assets/Noise.h"
#include "tools/assets/Pictures.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints three pictures by giving renderImage a function from a picture position (u, v) to a
// colour. The red smoke is pure layered noise. Both halls go through shadeHall, which turns (u, v)
// into a ray from the origin, lets trace find the nearest surface, colours it by kind and then
// lays fog over it. A HallLook carries what differs between the halls, while the geometry is
// shared through the constants below. Rays must run towards +z, because trace divides by dz.
struct HallLook {
    Rgb haze;      // light filling the far end
    Rgb window;    // light coming through the side windows
    Rgb stone;     // lit stone
    Rgb marble;    // the floor tiles, light and dark
    Rgb marbleDark;
    double yaw;    // camera turn, radians
    double pitch;  // camera tilt, radians
    double fog;    // per unit of distance
    uint32_t seed;
};

// The eye is the origin, so the floor lies 1 below it, the ceiling 2.2 above, and a wall 3.2 to
// either side.
constexpr double floorY = -1, ceilingY = 2.2, wallX = 3.2, columnX = 1.9, columnRadius = 0.24;
// Columns stand at z = 1.8 + 2.6k. With the 26 that traceColumns tests per side, the last is at
// 66.8, just short of the far end at 70.
constexpr double columnFirst = 1.8, columnSpacing = 2.6, hallEnd = 70;

// t counts multiples of the ray direction, which is not scaled to length 1, so the point hit is t
// times the direction. nx and nz are set for columns only and stay 0 for the other kinds.
struct Hit {
    double t = 1e9;
    int kind = 0; // 0 far end, 1 floor, 2 ceiling, 3 wall, 4 column
    double nx = 0, nz = 0;
};

// Solves the ray against upright cylinders in the xz plane alone. Height can be left out because
// the columns run from floor to ceiling, and trace has already limited t to whichever of those the
// ray meets first.
void traceColumns(double dx, double dz, Hit* hit)
{
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 26; ++k) {
            const double cx = side * columnX, cz = columnFirst + columnSpacing * k;
            const double a = dx * dx + dz * dz, b = -2 * (dx * cx + dz * cz), c = cx * cx + cz * cz - columnRadius * columnRadius;
            const double disc = b * b - 4 * a * c;
            if (disc < 0)
                continue;
            // Only the nearer root is needed: the eye stands outside the columns, so the other
            // root is the far side of the same one.
            const double t = (-b - std::sqrt(disc)) / (2 * a);
            if (t > 0 && t < hit->t) {
                *hit = {t, 4, (t * dx - cx) / columnRadius, (t * dz - cz) / columnRadius};
            }
        }
}

Hit trace(double dx, double dy, double dz)
{
    Hit hit;
    // The far end gives the first bound, and nearer surfaces then replace it. A ray (0, -0.4, 1)
    // starts with t = 70, meets the floor at -1 / -0.4 = 2.5 and ends at (0, -1, 2.5) unless a
    // column is closer.
    hit.t = hallEnd / dz;
    // The sign tests keep out division by zero and planes behind the eye.
    if (dy < 0 && floorY / dy < hit.t)
        hit = {floorY / dy, 1};
    if (dy > 0 && ceilingY / dy < hit.t)
        hit = {ceilingY / dy, 2};
    if (dx != 0 && wallX / std::fabs(dx) < hit.t)
        hit = {wallX / std::fabs(dx), 3};
    traceColumns(dx, dz, &hit);
    return hit;
}

// Glow of the far end as seen along a direction: the hall's bright vanishing point.
double endGlow(double dx, double dy, double dz)
{
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Distance from a direction slightly above level, divided by the length so that long and short
    // rays compare alike. At 0 the glow peaks at 1 + 0.35 = 1.35; at 0.05 it has dropped to about
    // 0.65.
    const double off = std::sqrt(dx * dx + (dy - 0.05 * dz) * (dy - 0.05 * dz)) / len;
    return std::exp(-off / 0.05) + 0.35 * std::exp(-off / 0.25);
}

Rgb shadeHall(double u, double v, const HallLook& look, const Noise& noise)
{
    // sx spans -0.94 to 0.94 and sy 0.4 at the top to -0.4 at the bottom, a 2.35:1 view whatever
    // the pixel size of the picture.
    const double sx = (u - 0.5) * 2.35 * 0.8, sy = (0.5 - v) * 0.8;
    double dx = sx, dy = sy, dz = 1;
    // Tilt comes before turn, so the turn is about the true vertical and the horizon stays level.
    // Positive pitch looks up, positive yaw towards +x.
    const double cp = std::cos(look.pitch), sp = std::sin(look.pitch);
    const double y2 = dy * cp + dz * sp, z2 = -dy * sp + dz * cp;
    dy = y2;
    dz = z2;
    const double cy = std::cos(look.yaw), syaw = std::sin(look.yaw);
    const double x3 = dx * cy + dz * syaw, z3 = -dx * syaw + dz * cy;
    dx = x3;
    dz = z3;
    const Hit hit = trace(dx, dy, dz);
    const double px = hit.t * dx, py = hit.t * dy, pz = hit.t * dz;
    const double depth = clamp01(pz / hallEnd);
    Rgb c;
    switch (hit.kind) {
    case 0:
        c = look.haze * (1.2 + 0.5 * endGlow(dx, dy, dz));
        break;
    case 1: {
        // floor, not a plain cast, which would join the cells on both sides of 0 into one double
        // tile. At px = -0.5, pz = 2.5 the sum is -1 + 2 = 1, a light tile.
        const int tile = (int(std::floor(px * 1.0)) + int(std::floor(pz * 1.0))) & 1;
        const double veins = std::pow(noise.ridged(px * 1.5, pz * 1.5, 4), 6);
        Rgb marble = (tile ? look.marble : look.marbleDark) * (0.85 + 0.15 * noise.fbm(px * 3, pz * 3, 3));
        marble = mix(marble, look.marbleDark * 0.4, veins * 0.5);
        const double pool = std::exp(-std::fabs(px) * 0.6) * (0.3 + 0.7 * depth);
        // The direction with dy negated is the ray mirrored by the floor, so the far end's glow
        // shows as a reflection.
        c = marble * (0.25 + 0.6 * pool) + look.haze * (0.6 * endGlow(dx, -dy, dz));
        // Window light falling across the floor between the columns.
        const double stripes = std::pow(0.5 + 0.5 * std::cos((pz - columnFirst - columnSpacing / 2) / columnSpacing * 6.2832), 3);
        c = c + look.window * (0.25 * stripes * smoothstep(columnX - 0.5, wallX, std::fabs(px)));
        break;
    }
    case 2: {
        const double beams = smoothstep(0.8, 0.95, std::fabs(std::cos(pz / columnSpacing * 3.14159))) +
                             smoothstep(0.85, 0.97, std::fabs(std::cos(px * 1.5)));
        c = look.stone * (0.12 + 0.1 * beams) * (0.8 + 0.2 * noise.fbm(px * 2, pz * 2, 3));
        break;
    }
    case 3: {
        // Position along the bay between two columns, from -1.3 to 1.3 with 0 midway: pz = 3.1
        // gives 0, and pz = 5 gives 0.6 - 1.3 = -0.7, which is outside the window.
        const double local = std::fmod(pz - columnFirst, columnSpacing) - columnSpacing / 2;
        // A half circle of radius 0.6 standing on height 1.2, so the opening tops out at 1.8. The
        // max keeps the root real beyond the window's sides.
        const double arch = 1.2 + std::sqrt(std::max(0.0, 0.36 - local * local));
        const bool window = std::fabs(local) < 0.6 && py > -0.2 && py < arch;
        const double stone = 0.8 + 0.2 * noise.fbm(py * 4, pz * 4, 4);
        c = window ? look.window * (1.1 + 0.3 * noise.fbm(py * 2, pz * 0.5 + 9, 3)) : look.stone * (0.2 * stone);
        break;
    }
    case 4: {
        // Each row is lit from the wall on its own side, so the faces turned to the middle of the
        // hall stay darker.
        const double side = px > 0 ? 1 : -1;
        const double lambert = std::max(0.0, hit.nx * side * 0.9 + hit.nz * 0.3);
        const double flutes = 0.85 + 0.15 * std::cos(std::atan2(hit.nz, hit.nx) * 20);
        const double rim = std::pow(1 - std::fabs(hit.nx * dz - hit.nz * dx) / std::sqrt(dx * dx + dz * dz), 6);
        c = look.stone * ((0.12 + 0.9 * lambert) * flutes) + look.window * (0.8 * rim);
        const double band = smoothstep(0.05, 0.0, std::fabs(py - 1.9)) + smoothstep(0.08, 0.0, std::fabs(py + 0.8));
        c = c * (1 + 0.4 * band);
        break;
    }
    }
    // Fog reaches about 0.91 at t = 70 with a density of 0.035, and 0.97 with 0.05, which hides
    // where the geometry stops.
    const double fog = 1 - std::exp(-hit.t * look.fog);
    c = mix(c, look.haze * (0.5 + 0.8 * endGlow(dx, dy, dz)), fog);
    return tonemap(c * 1.3);
}

} // namespace

Image makeRedSmoke(int width, int height)
{
    const Noise noise(83);
    return renderImage(width, height, [&](double u, double v) {
        const double x = (u - 0.5) * 4.7, y = (0.5 - v) * 2;
        // Noise bends the coordinates of more noise: q shifts the samples for r, and r shifts
        // those for smoke and filaments. The constant offsets give the two parts of each pair
        // different patterns from one seed.
        const double qx = noise.fbm(x * 0.8, y * 0.8, 5), qy = noise.fbm(x * 0.8 + 5.2, y * 0.8 + 1.3, 5);
        const double rx = noise.fbm(x * 0.8 + 2.5 * qx + 1.7, y * 0.8 + 2.5 * qy + 9.2, 5);
        const double ry = noise.fbm(x * 0.8 + 2.5 * qx + 8.3, y * 0.8 + 2.5 * qy + 2.8, 5);
        const double smoke = 0.5 + 0.5 * noise.fbm(x * 0.8 + 2.5 * rx, y * 0.8 + 2.5 * ry, 6);
        const double filaments = std::pow(noise.ridged(x * 1.2 + 1.5 * rx, y * 1.2 + 1.5 * ry, 5), 5);
        const double vignette = std::exp(-(x * x * 0.12 + y * y * 0.6));
        Rgb c = Rgb{0.55, 0.03, 0.02} * std::pow(smoke, 1.8) + Rgb{1.0, 0.3, 0.08} * (filaments * 0.9);
        c = c + Rgb{0.9, 0.1, 0.04} * (0.35 * vignette);
        return tonemap(c * (0.35 + 0.9 * vignette) * 1.5);
    });
}

Image makeGoldenHall(int width, int height)
{
    // Values go by position: haze, window, stone, marble and marbleDark, then yaw, pitch, fog and
    // seed. Reordering HallLook's fields would silently change both halls.
    const HallLook look{{1.0, 0.72, 0.38}, {1.1, 0.85, 0.55}, {0.75, 0.6, 0.45}, {0.85, 0.78, 0.66}, {0.22, 0.16, 0.12},
                        0.0, 0.0, 0.035, 97};
    const Noise noise(look.seed);
    return renderImage(width, height, [&](double u, double v) { return shadeHall(u, v, look, noise); }, 2);
}

Image makeNightHall(int width, int height)
{
    const HallLook look{{0.3, 0.45, 0.85}, {0.55, 0.75, 1.2}, {0.45, 0.5, 0.65}, {0.55, 0.6, 0.75}, {0.08, 0.09, 0.14},
                        0.12, 0.06, 0.05, 103};
    const Noise noise(look.seed);
    return renderImage(width, height, [&](double u, double v) { return shadeHall(u, v, look, noise); }, 2);
}
