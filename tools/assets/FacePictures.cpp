// The eye and the mouths: glowing features on black, made to be added over the
// letterboxed picture (so they are drawn in its 2.35 : 1 shape).
#include "tools/assets/Noise.h"
#include "tools/assets/Pictures.h"

#include <cmath>

namespace {

constexpr double tau = 6.283185307179586;

// Letterbox coordinates: y -1 ... 1 bottom to top, x ±2.35.
double screenX(double u) { return (u - 0.5) * 4.7; }
double screenY(double v) { return (0.5 - v) * 2; }

Rgb eye(double u, double v, const Noise& noise)
{
    const double x = screenX(u), y = screenY(v);
    const double w = 1.55, along = clamp01(1 - (x / w) * (x / w));
    const double upper = 0.72 * std::pow(along, 0.75) + 0.05 * x, lower = -0.5 * std::pow(along, 0.9) + 0.03 * x;
    const double inside = smoothstep(0.0, 0.02, upper - y) * smoothstep(0.0, 0.02, y - lower) * smoothstep(0.0, 0.03, along);
    // Skin: a faint warm glow along the lids and the crease above them.
    const double lidGlow = std::exp(-std::pow((y - upper) / 0.05, 2)) + 0.7 * std::exp(-std::pow((y - lower) / 0.06, 2));
    const double crease = std::exp(-std::pow((y - upper - 0.28 * along - 0.04) / 0.04, 2)) * along;
    Rgb c = Rgb{0.55, 0.22, 0.12} * (0.35 * lidGlow * std::sqrt(along) + 0.25 * crease);
    c = c + Rgb{0.08, 0.03, 0.04} * std::exp(-(x * x * 0.4 + y * y * 2));
    if (inside <= 0)
        return c;
    const double ix = x - 0.05, iy = y - 0.06, r = std::sqrt(ix * ix + iy * iy), angle = std::atan2(iy, ix);
    const double irisR = 0.5, pupilR = 0.17;
    Rgb sclera = Rgb{0.5, 0.48, 0.56} * (0.5 + 0.5 * smoothstep(1.6, 0.3, std::fabs(x)));
    sclera = sclera * (0.85 + 0.15 * noise.fbm(x * 3, y * 3, 3)) * (0.6 + 0.4 * smoothstep(upper, upper - 0.35, y));
    const double vein = std::pow(noise.ridged(x * 4, y * 4, 3), 8) * smoothstep(0.6, 1.4, std::fabs(x));
    sclera = mix(sclera, {0.7, 0.15, 0.12}, vein * 0.6);
    Rgb iris;
    const double fibres = noise.fbm(angle * 12 / tau * 6, r * 3, 4, 72, 0);
    const double t = clamp01((r - pupilR) / (irisR - pupilR));
    iris = mix(Rgb{1.0, 0.72, 0.2}, Rgb{0.1, 0.55, 0.62}, smoothstep(0.15, 0.6, t));
    iris = iris * (0.55 + 0.6 * (0.5 + 0.5 * fibres)) * (1 - 0.7 * smoothstep(0.75, 1.0, t));
    iris = iris + Rgb{1.0, 0.85, 0.4} * (0.5 * std::exp(-std::pow((t - 0.08) / 0.06, 2)));
    Rgb ball = mix(iris, sclera, smoothstep(irisR - 0.01, irisR + 0.01, r));
    ball = ball * smoothstep(pupilR - 0.01, pupilR + 0.01, r);
    // The lid's shadow over the top of the ball, and a window's reflection.
    ball = ball * (0.35 + 0.65 * smoothstep(0.0, 0.22, upper - y));
    const double gx = ix + 0.16, gy = iy - 0.16;
    const double glint = std::exp(-(gx * gx + gy * gy) / 0.0025) + 0.4 * std::exp(-((ix - 0.18) * (ix - 0.18) + (iy + 0.14) * (iy + 0.14)) / 0.0008);
    ball = ball + Rgb{1, 1, 1} * glint;
    return mix(c, ball, inside);
}

struct LipShape {
    double width;     // half width of the mouth
    double upper;     // height of the upper lip's top edge
    double lower;     // depth of the lower lip's bottom edge
    double opening;   // half height of the gap between the lips
    double smile;     // how far the corners rise
    Rgb colour;       // lip colour
    Rgb cavity;       // the inside of an open mouth
    bool teeth;
};

Rgb lips(double u, double v, const LipShape& s, const Noise& noise)
{
    const double x = screenX(u), y = screenY(v);
    const double along = clamp01(1 - (x / s.width) * (x / s.width));
    const double lift = s.smile * (x / s.width) * (x / s.width);
    const double bow = 0.09 * std::exp(-std::pow(x / 0.11, 2)) - 0.05 * std::exp(-std::pow((std::fabs(x) - 0.3) / 0.18, 2));
    const double gap = s.opening * std::pow(along, 0.7);
    const double midline = lift - 0.02 + 0.02 * std::exp(-std::pow(x / 0.2, 2));
    const double top = midline + gap + s.upper * std::pow(along, 0.6) - bow;
    const double bottom = midline - gap - s.lower * std::pow(along, 0.55);
    const double upperLip = smoothstep(0.0, 0.025, top - y) * smoothstep(0.0, 0.02, y - (midline + gap));
    const double lowerLip = smoothstep(0.0, 0.025, y - bottom) * smoothstep(0.0, 0.02, (midline - gap) - y);
    Rgb c = Rgb{0.1, 0.02, 0.04} * std::exp(-(x * x * 0.5 + y * y * 2.5));
    // Roundness: bright in the middle of each lip, dark at its edges.
    auto lipShade = [&](double from, double to, double weight) {
        const double t = clamp01((y - from) / (to - from));
        const double round = std::sin(t * 3.14159);
        const double wrinkles = 0.75 + 0.25 * noise.fbm(x * 40, y * 3, 3);
        const double gloss = std::pow(clamp01(noise.fbm(x * 2.5, y * 6 + 3, 4) * 0.5 + 0.6 * round), 6) * 1.3;
        return s.colour * (0.25 + 0.75 * round) * wrinkles * weight * (0.4 + 0.6 * along) + Rgb{1, 0.9, 0.95} * (gloss * weight * along);
    };
    c = c + lipShade(midline + gap, top, upperLip) + lipShade(bottom, midline - gap, lowerLip);
    if (s.opening > 0) {
        const double inside = smoothstep(0.0, 0.02, (midline + gap) - y) * smoothstep(0.0, 0.02, y - (midline - gap)) * (along > 0);
        Rgb mouth = s.cavity * (0.3 + 0.7 * std::exp(-std::pow(y - midline, 2) / 0.05));
        if (s.teeth) {
            const double toothRow = smoothstep(0.0, 0.02, (midline + gap) - y) * smoothstep(0.0, 0.02, y - (midline + gap * 0.35));
            // Each tooth is lit in its middle and dark at the thin seams between teeth.
            const double cell = std::fmod(std::fabs(x) + 0.09, 0.18) / 0.18;
            const double tooth = std::pow(std::sin(cell * 3.14159), 0.35);
            mouth = mix(mouth, Rgb{0.85, 0.82, 0.76} * (0.35 + 0.65 * along) * tooth, toothRow);
        }
        c = mix(c, mouth, inside);
    }
    return c;
}

} // namespace

Image makeEye(int width, int height)
{
    const Noise noise(53);
    return renderImage(width, height, [&](double u, double v) { return tonemap(eye(u, v, noise) * 1.4); }, 2);
}

Image makeClosedLips(int width, int height)
{
    const Noise noise(61);
    const LipShape shape{1.25, 0.3, 0.4, 0.0, 0.06, {1.0, 0.08, 0.25}, {0, 0, 0}, false};
    return renderImage(width, height, [&](double u, double v) { return tonemap(lips(u, v, shape, noise) * 1.5); }, 2);
}

Image makeSmile(int width, int height)
{
    const Noise noise(67);
    const LipShape shape{1.35, 0.26, 0.34, 0.1, 0.22, {0.95, 0.15, 0.1}, {0.25, 0.02, 0.04}, true};
    return renderImage(width, height, [&](double u, double v) { return tonemap(lips(u, v, shape, noise) * 1.5); }, 2);
}

Image makeOpenMouth(int width, int height)
{
    const Noise noise(71);
    const LipShape shape{1.05, 0.24, 0.3, 0.32, -0.05, {0.6, 0.12, 1.0}, {0.3, 0.02, 0.12}, true};
    return renderImage(width, height, [&](double u, double v) { return tonemap(lips(u, v, shape, noise) * 1.5); }, 2);
}
