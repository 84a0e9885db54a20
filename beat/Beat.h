// The show's beat arithmetic: 180 beats per minute, beat -1 at show time 0.
#pragma once

#include <cstdint>

// Beats of a time in milliseconds, formed in double and held as a float, as every
// scene reads them.
inline float beatOf(double ms)
{
    return static_cast<float>(ms * 180.0 / 60000.0 - 1.0);
}

// The frame clock's beat: the show time is taken as a float first. Below 2^24 ms
// (about 4.7 hours) that is exact and beatAt(ms) equals beatOf(ms); beyond, the
// clock keeps the float's rounding of the time.
inline float beatAt(int32_t ms)
{
    return beatOf(static_cast<float>(ms));
}

// The first show millisecond whose beatAt reaches `beat` as a float; the last
// millisecond when no time reaches it.
int32_t msAtBeat(double beat);

// Beat ranges hold their lower bound and not their upper one.
inline bool within(double value, double from, double to)
{
    return value >= from && value < to;
}

inline double square(double value)
{
    return value * value;
}

inline double cube(double value)
{
    return value * value * value;
}
