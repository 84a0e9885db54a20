// Gradient noise on an integer lattice, hashed from the seed.
#include "tools/assets/Noise.h"

#include <cmath>

namespace {

// Computes repeatable noise from a seed: hash scrambles lattice coordinates, gradient blends the
// slopes hashed at the four corners of a cell, and fbm and ridged add up octaves of it. A positive
// period folds the lattice indices so that the pattern repeats; zero or less leaves it unbounded.
int wrap(int i, int period)
{
    if (period <= 0)
        return i;
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Slope and curvature are both zero at 0 and 1, so neighbouring cells join without visible
// creases.
double fade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

} // namespace

uint32_t Noise::hash(int x, int y) const
{
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Noise::random(int x, int y, int salt) const
{
    // Keeps the top 24 bits and divides by 2^24, giving 0 up to but not including 1.
    return (hash(x * 7919 + salt, y) >> 8) * (1.0 / 16777216.0);
}

double Noise::gradient(double x, double y, int periodX, int periodY) const
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double dx = x - fx, dy = y - fy;
    auto dot = [&](int cx, int cy, double ox, double oy) {
        const double angle = hash(wrap(ix + cx, periodX), wrap(iy + cy, periodY)) * (6.283185307179586 / 4294967296.0);
        return std::cos(angle) * ox + std::sin(angle) * oy;
    };
    const double u = fade(dx), v = fade(dy);
    const double a = dot(0, 0, dx, dy), b = dot(1, 0, dx - 1, dy);
    const double c = dot(0, 1, dx, dy - 1), d = dot(1, 1, dx - 1, dy - 1);
    // Blends along x, then y. Unit slopes reach at most about 0.707, at the cell centre, so 1.41
    // stretches the result to nearly ±1.
    return 1.41 * ((a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v);
}

double Noise::fbm(double x, double y, int octaves, int periodX, int periodY, double gain) const
{
    double sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradient(x, y, periodX, periodY);
        norm += amplitude;
        amplitude *= gain;
        x = x * 2 + 17.3;
        y = y * 2 + 5.1;
        // The periods double along with the coordinates, so each octave still repeats over the
        // caller's original period.
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}

double Noise::ridged(double x, double y, int octaves, int periodX, int periodY) const
{
    double sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Peaks where the noise crosses zero, which draws thin ridges: 0 gives 1, while ±0.5 gives
        // only 0.25 once squared.
        const double n = 1 - std::fabs(gradient(x, y, periodX, periodY));
        sum += amplitude * n * n;
        norm += amplitude;
        amplitude *= 0.5;
        x = x * 2 + 3.7;
        y = y * 2 + 11.9;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}
