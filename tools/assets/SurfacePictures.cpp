// Repeating surface pictures: the dark metal base, the tunnel's glowing rings,
// the clouds and the fire.
#include "tools/assets/Noise.h"
#include "tools/assets/Pictures.h"

#include <cmath>

namespace {

// Computes four pictures as colour functions of (u, v), each in 0 ... 1, mostly by summing noise
// at several scales. Where a noise call is given periods, they equal its multipliers of u and v,
// so crossing the picture once is a whole number of repeats and opposite edges meet. Change a
// multiplier and its period together, and keep both whole. Warps added to coordinates are periodic
// themselves, so they don't break this. The fire turns its result into heat and colours it through
// fireRamp.
constexpr double tau = 6.283185307179586;

// Black through deep red, orange and yellow to white, for heat 0 ... 1.
Rgb fireRamp(double heat)
{
    heat = clamp01(heat);
    const Rgb stops[] = {{0, 0, 0}, {0.45, 0.03, 0.0}, {0.9, 0.25, 0.02}, {1.0, 0.62, 0.12}, {1.0, 0.92, 0.6}, {1, 1, 1}};
    // Six stops make five stretches: heat 0.5 gives f = 2.5, halfway between the third and fourth
    // stops.
    const double f = heat * 5;
    // Full heat gives f = 5, which would read one past the last stop; held at 4, the fraction
    // becomes 1 and the result is white.
    const int i = std::min(4, int(f));
    return mix(stops[i], stops[i + 1], f - i);
}

} // namespace

Image makeDarkMetal(int width, int height)
{
    const Noise noise(11);
    Image metal = renderImage(width, height, [&](double u, double v) {
        // 90 cells across v against 3 across u stretch the noise into long streaks along u.
        const double brushed = noise.fbm(u * 3, v * 90, 4, 3, 90);
        const double cloudy = noise.fbm(u * 4, v * 4, 4, 4, 4);
        const double fine = noise.gradient(u * 180, v * 180, 180, 180);
        double scratches = 0;
        // Six straight lines, each with an angle and offset drawn from its own number, so they
        // fall in the same places on every run.
        for (int k = 0; k < 6; ++k) {
            const double angle = noise.random(k, 0) * tau, offset = noise.random(k, 1);
            const double d = std::fmod(std::fabs(std::cos(angle) * u + std::sin(angle) * v - offset) * 1.0, 1.0);
            // A bell curve around the line, with noise varying its strength along the way; k * 7
            // moves every scratch to another stretch of that noise.
            scratches += std::exp(-std::pow(d / 0.0025, 2)) * (0.5 + 0.5 * noise.gradient(u * 30, v * 30 + k * 7));
        }
        const double level = 0.13 + 0.03 * brushed + 0.035 * cloudy + 0.01 * fine + 0.07 * scratches;
        return Rgb{level * 0.92, level * 0.97, level * 1.08};
    });
    return metal;
}

Image makeRingGlow(int width, int height)
{
    const Noise noise(23);
    // Bands across the picture's height become rings around the tunnel, since the
    // tunnel repeats the width around its circumference.
    struct Band {
        // centre and width are fractions of the picture's height.
        double centre, width, strength;
        Rgb colour;
        // Dashes around the ring, 0 for an unbroken one. It must be whole, or the cosine would not
        // meet itself where u wraps.
        int dashes;
    };
    const Band bands[] = {
        {0.12, 0.010, 1.2, {0.35, 0.75, 1.0}, 0}, {0.22, 0.004, 1.0, {0.9, 0.95, 1.0}, 8},
        {0.38, 0.025, 0.8, {0.25, 0.45, 1.0}, 4}, {0.5, 0.006, 1.4, {0.8, 0.9, 1.0}, 0},
        {0.62, 0.025, 0.8, {0.55, 0.3, 1.0}, 4},  {0.78, 0.004, 1.0, {0.9, 0.95, 1.0}, 8},
        {0.88, 0.010, 1.2, {0.35, 0.75, 1.0}, 0},
    };
    return renderImage(width, height, [&](double u, double v) {
        const double shimmer = 0.75 + 0.25 * noise.fbm(u * 8, v * 8, 3, 8, 8);
        Rgb c = Rgb{0.01, 0.015, 0.04} * (1 + noise.fbm(u * 16, v * 4, 3, 16, 4));
        for (const Band& b : bands) {
            const double d = (v - b.centre) / b.width;
            // A sharp core plus a much wider, fainter halo, both measured in band widths.
            double core = std::exp(-d * d) + 0.25 * std::exp(-std::fabs(d) * 0.35);
            if (b.dashes)
                core *= smoothstep(0.15, 0.35, 0.5 + 0.5 * std::cos(u * tau * b.dashes));
            c = c + b.colour * (core * b.strength * shimmer);
        }
        // The 40th power narrows 32 cosine crests to thin ticks, which fade away from the middle
        // height.
        const double ticks = std::pow(0.5 + 0.5 * std::cos(u * tau * 32), 40) * std::exp(-std::pow((v - 0.5) / 0.18, 2));
        c = c + Rgb{0.2, 0.5, 0.9} * (ticks * 0.35);
        const double ends = smoothstep(0.0, 0.06, v) * smoothstep(1.0, 0.94, v);
        // The fade to black at both ends comes after tonemap, so the edge rows are black and join
        // when the picture repeats along v.
        return tonemap(c * 2.2) * ends;
    }, 2);
}

Image makeClouds(int width, int height)
{
    const Noise noise(37);
    return renderImage(width, height, [&](double u, double v) {
        const double wx = noise.fbm(u * 3 + 5.2, v * 3, 4, 3, 3), wy = noise.fbm(u * 3, v * 3 + 9.7, 4, 3, 3);
        const double shape = noise.fbm(u * 4 + 0.6 * wx, v * 4 + 0.6 * wy, 7, 4, 4, 0.55);
        const double cover = smoothstep(-0.15, 0.45, shape);
        // The same warped field as shape, read 0.08 further along both axes with fewer octaves, so
        // the shading follows the cloud's form without matching it exactly.
        const double light = 0.5 + 0.5 * noise.fbm(u * 4 + 0.6 * wx + 0.08, v * 4 + 0.6 * wy + 0.08, 5, 4, 4);
        const Rgb shadow{0.38, 0.36, 0.5}, lit{1.0, 0.97, 0.94};
        Rgb c = mix(shadow, lit, light) * cover;
        return c + Rgb{0.02, 0.03, 0.07} * (1 - cover);
    });
}

Image makeFire(int width, int height)
{
    const Noise noise(41);
    return renderImage(width, height, [&](double u, double v) {
        const double up = 1 - v; // flames rise towards the top of the picture
        const double wx = noise.fbm(u * 4, up * 4 - 3.1, 4, 4, 4);
        const double wy = noise.fbm(u * 4 + 7.7, up * 4, 4, 4, 4);
        const double flames = noise.ridged(u * 5 + 0.35 * wx, up * 3 - 0.9 * wy, 5, 5, 3);
        const double body = noise.fbm(u * 3 + 0.5 * wx, up * 2 + 0.5 * wy, 5, 3, 2);
        // Heat weight grows from 0.55 at the top to 1 at the bottom, as 1 - up is v again.
        const double rise = 0.55 + 0.45 * std::pow(1 - up, 0.8);
        const double middle = 0.85 + 0.3 * std::exp(-std::pow((v - 0.5) / 0.3, 2));
        double heat = (0.55 * flames + 0.45 * (0.5 + 0.5 * body)) * rise * middle;
        // Heat below 0.22 goes to black, which leaves dark gaps between the flames.
        heat = smoothstep(0.22, 0.95, heat);
        // The extra 5% sends heat above about 0.95 to pure white, where fireRamp clamps it.
        return fireRamp(heat * 1.05);
    });
}
