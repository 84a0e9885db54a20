// Flash tables and their timing within each 64-beat cycle.
#include "compose/FlashRhythm.h"

#include <cmath>

namespace {

// Beats within the cycle on which a flash fires; from beat 160.
constexpr float tableA[FlashRhythm::tableSize] = {
    0,  2,  4,  5.5, 8,  9,  10, 12, 13.5, 16, 18,   20, 21.5, 24, 25,   26, 26.5, 28, 29,   30, 30.5, 31.5,
    32, 34, 36, 37,  37.5, 40, 41, 42, 44, 45.5, 48, 50, 52, 53.5, 56, 57, 58, 58.5, 60, 61, 62, 62.5,
};

// From beat 96 to 160; the trailing zeros make the cycle's first half-beat fire 19 times.
constexpr float tableB[FlashRhythm::tableSize] = {
    0,  4,  5,  8,  9,  13, 16, 20, 21, 25, 28, 29, 31.5, 32, 36, 37, 40, 41, 45, 48, 52, 53,
    57, 60, 61, 63.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

} // namespace

FlashRhythm flashRhythm(float beat, float strength)
{
    FlashRhythm r{};
    const float* table;
    double k;
    if (beat >= 160.0f) {
        table = tableA;
        k = 1.0;
    } else if (beat >= 96.0f) {
        table = tableB;
        k = 0.8666;
    } else {
        return r;
    }
    const double p = std::fmod(beat / 64.0, 1.0) * 128.0;
    const double s = std::fmod(beat / 8.0, 1.0);
    for (int e = 0; e < FlashRhythm::tableSize; ++e) {
        const double half = 2.0 * table[e];
        if (int(half) == int(p))
            r.alpha[r.count++] = float((p - half) * strength * k * 0.3);
    }
    for (int i = 0; i < FlashRhythm::copies; ++i) {
        const int turns = 2 - 2 * ((i - 1) % 4);
        r.angle[i] = float(turns * (90 * i - 45) * s);
    }
    return r;
}
