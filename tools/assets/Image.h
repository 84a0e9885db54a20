// Floating-point RGB pictures, drawn pixel by pixel from a shading function on
// all cores, and the few filters the generators share.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(double k, Rgb a) { return a * k; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }

inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Soft saturation that keeps hues when a channel runs past 1.
inline Rgb tonemap(Rgb c)
{
    return {1 - std::exp(-c.r), 1 - std::exp(-c.g), 1 - std::exp(-c.b)};
}

struct Image {
    Image() = default;
    Image(int width, int height) : width(width), height(height), pixels(size_t(width) * height) {}

    Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }

    int width = 0, height = 0; // pixels
    std::vector<Rgb> pixels;   // top row first
};

// u runs 0 ... 1 left to right, v 0 ... 1 top to bottom, sampled at pixel centres
// (or an n × n grid inside each pixel). Rows are shared out among threads.
using Shader = std::function<Rgb(double u, double v)>;
Image renderImage(int width, int height, const Shader& shade, int samples = 1);

// Gaussian-like blur by three box passes; wrap repeats the picture at its edges.
Image blur(const Image& image, int radius, bool wrap);

// Runs body(i) for i = 0 ... count - 1 on all cores.
void parallelFor(int count, const std::function<void(int)>& body);
