// Small signal-processing parts of the synthesizer: band-limited oscillators,
// a state-variable filter, noise and panning.
#pragma once

#include "tools/soundtrack/PortableMath.h"

#include <cmath>
#include <cstdint>

namespace dsp {
constexpr float sampleRate = 44100.0f;
constexpr float pi = 3.14159265358979f;

inline float midiHz(float note)
{
    return 440.0f * portable::exp2((note - 69.0f) / 12.0f);
}

// Correction that takes the alias-making step out of a naive saw.
inline float polyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Saw {
    float phase = 0; // 0..1
    float next(float hz)
    {
        float dt = hz / sampleRate;
        float v = 2.0f * phase - 1.0f - polyBlep(phase, dt);
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return v;
    }
};

struct Square {
    float phase = 0;
    float next(float hz)
    {
        float dt = hz / sampleRate;
        float other = phase + 0.5f >= 1.0f ? phase - 0.5f : phase + 0.5f;
        float v = (phase < 0.5f ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(other, dt);
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return v;
    }
};

struct Sine {
    float phase = 0; // 0..1
    float next(float hz)
    {
        float v = portable::sin(2.0f * pi * phase);
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        return v;
    }
};

// White noise from a fixed seed, -1..1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) * (1.0f / 2147483648.0f);
    }
};

// Trapezoidal state-variable filter; the cutoff may change every sample.
struct Svf {
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void tune(float hz, float resonance) // resonance 0 (none) .. 0.95
    {
        hz = std::fmin(std::fmax(hz, 20.0f), sampleRate * 0.45f);
        float g = portable::tan(pi * hz / sampleRate);
        k = 2.0f - 2.0f * resonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    struct Out {
        float low, band, high;
    };
    Out run(float v0)
    {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

// Constant-power gains for a pan of -1 (left) .. 1 (right).
struct Pan {
    float left, right;
    explicit Pan(float pan)
    {
        float angle = (pan + 1.0f) * 0.25f * pi;
        left = portable::cos(angle) * 1.41421356f;
        right = portable::sin(angle) * 1.41421356f;
    }
};

inline float decay(float t, float seconds)
{
    return portable::exp(-t / seconds);
}

// Rises over `attack` seconds, holds, falls over `release` after `hold` seconds.
inline float envelope(float t, float attack, float hold, float release)
{
    if (t < attack)
        return t / attack;
    if (t < hold)
        return 1.0f;
    return std::fmax(0.0f, 1.0f - (t - hold) / release);
}
} // namespace dsp
