// Beat arithmetic shared by the 3D scenes: the show's 180 BPM clock and the
// truncating integer helpers the scenes' ranges and cuts are written in.
#pragma once

#include <cmath>

namespace scenes {

// The beat of a show time (ms), formed in double and stored as a float.
inline float beatOf(int ms)
{
    return float(double(ms) * 180.0 / 60000.0 - 1.0);
}

// Integer part, cut toward zero.
inline int truncInt(double value)
{
    return int(value);
}

// Fractional part with the sign of the value.
inline double frac(double value)
{
    return std::fmod(value, 1.0);
}

// Remainder of truncating division is zero, negative values included.
inline bool divisible(int value, int by)
{
    return value % by == 0;
}

inline bool inRange(double value, double low, double high)
{
    return value >= low && value < high;
}

} // namespace scenes
