// The synthesizer's sines, exponentials and tanh from +, -, * and / alone: C libraries
// differ in the last bit between processors, and the samples must not.
#pragma once

#include <cmath>
#include <cstdint>

namespace portable {
namespace detail {
// Taylor series on |r| <= pi/4 (sin, cos) and |r| <= ln 2 / 2 (exp): the first term
// left out is under 1e-16 of the result.
inline double sinNear(double r)
{
    const double r2 = r * r;
    return r * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 +
                r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0)))))))));
}

inline double cosNear(double r)
{
    const double r2 = r * r;
    return 1 + r2 * (-1.0 / 2 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
               r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
}

inline double expNear(double r)
{
    double sum = 1; // 1 + r(1 + r/2(1 + r/3(... (1 + r/14))))
    for (double n = 14; n >= 1; --n)
        sum = 1 + r * sum / n;
    return sum;
}

// x = k pi/2 + r: pi/2 in two parts, the first with its low bits clear so k times it
// is exact for the arguments here (|x| < 2^20).
inline double quarterTurns(double x, int64_t& k)
{
    constexpr double halfPiHigh = 1.57079632673412561417e+00, halfPiLow = 6.07710050650619224932e-11;
    const double q = std::floor(x * (2 / 3.14159265358979323846) + 0.5);
    k = int64_t(q);
    return (x - q * halfPiHigh) - q * halfPiLow;
}
} // namespace detail

inline double sin(double x)
{
    int64_t k;
    const double r = detail::quarterTurns(x, k);
    switch (k & 3) {
    case 0: return detail::sinNear(r);
    case 1: return detail::cosNear(r);
    case 2: return -detail::sinNear(r);
    default: return -detail::cosNear(r);
    }
}

inline double cos(double x)
{
    int64_t k;
    const double r = detail::quarterTurns(x, k);
    switch (k & 3) {
    case 0: return detail::cosNear(r);
    case 1: return -detail::sinNear(r);
    case 2: return -detail::cosNear(r);
    default: return detail::sinNear(r);
    }
}

inline double tan(double x)
{
    return sin(x) / cos(x);
}

inline double exp(double x)
{
    if (x < -746)
        return 0;
    if (x > 710)
        return HUGE_VAL;
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const double k = std::floor(x * 1.44269504088896340736 + 0.5);
    return std::ldexp(detail::expNear((x - k * ln2High) - k * ln2Low), int(k));
}

// Exact at whole numbers: octaves stay octaves.
inline double exp2(double x)
{
    if (x < -1080)
        return 0;
    if (x > 1030)
        return HUGE_VAL;
    const double k = std::floor(x + 0.5);
    return std::ldexp(exp((x - k) * 0.69314718055994530942), int(k));
}

inline double tanh(double x)
{
    const double a = std::fabs(x);
    double t;
    if (a > 20)
        t = 1;
    else if (a < 1e-5)
        t = a * (1 - a * a / 3);
    else
        t = 1 - 2 / (exp(2 * a) + 1);
    return x < 0 ? -t : t;
}

inline float sin(float x) { return float(sin(double(x))); }
inline float cos(float x) { return float(cos(double(x))); }
inline float tan(float x) { return float(tan(double(x))); }
inline float exp(float x) { return float(exp(double(x))); }
inline float exp2(float x) { return float(exp2(double(x))); }
inline float tanh(float x) { return float(tanh(double(x))); }
} // namespace portable
