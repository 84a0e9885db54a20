// Seeded, optionally periodic gradient noise and its fractal sums, for pictures.
#pragma once

#include <cstdint>

class Noise {
public:
    explicit Noise(uint32_t seed) : seed(seed) {}

    // About -1 ... 1. With a period > 0 the noise repeats every period lattice cells.
    double gradient(double x, double y, int periodX = 0, int periodY = 0) const;
    // Octaves of gradient noise, each twice the frequency of the last; the period
    // (in cells of the first octave) doubles with them, so the sum tiles too.
    double fbm(double x, double y, int octaves, int periodX = 0, int periodY = 0, double gain = 0.5) const;
    // 1 - |noise| summed: sharp crests, for flames, veins and lightning.
    double ridged(double x, double y, int octaves, int periodX = 0, int periodY = 0) const;

    // A deterministic value in 0 ... 1 for an integer position.
    double random(int x, int y, int salt = 0) const;

private:
    uint32_t hash(int x, int y) const;
    uint32_t seed;
};
