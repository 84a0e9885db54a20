// The truncating integer helpers the scenes' ranges and cuts are written in,
// beside the show's beat arithmetic.
#pragma once

#include "beat/Beat.h"

#include <cmath>

namespace scenes {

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

} // namespace scenes
