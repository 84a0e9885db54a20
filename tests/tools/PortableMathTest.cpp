// The synthesizer's own sines, exponentials and tanh against the C library's, over
// the ranges the instruments and the score use.
#include "tools/soundtrack/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct Case {
    const char* name;
    double (*ours)(double);
    double (*library)(double);
    double from, to;
};

// Each function sampled densely across its range, quadrant and octave boundaries
// and signs included; relative error against the library's, or absolute near zero.
TEST(PortableMath, AgreesWithTheCLibraryToNearlyTheLastBit)
{
    const Case cases[] = {
        {"sin", portable::sin, ::sin, -700, 700},
        {"cos", portable::cos, ::cos, -700, 700},
        {"tan", portable::tan, ::tan, -1.5, 1.5},
        {"exp", portable::exp, ::exp, -700, 700},
        {"exp2", portable::exp2, ::exp2, -1000, 1000},
        {"tanh", portable::tanh, ::tanh, -30, 30},
    };
    for (const Case& c : cases) {
        const int steps = 200001;
        for (int i = 0; i < steps; ++i) {
            const double x = c.from + (c.to - c.from) * i / (steps - 1);
            const double want = c.library(x), got = c.ours(x);
            ASSERT_NEAR(got, want, 2e-14 * std::fmax(1.0, std::fabs(want))) << c.name << "(" << x << ")";
        }
    }
}

TEST(PortableMath, IsExactWhereTheMusicNeedsIt)
{
    EXPECT_EQ(portable::exp2(1.0), 2.0);      // octaves
    EXPECT_EQ(portable::exp2(-3.0), 0.125);
    EXPECT_EQ(portable::exp(0.0), 1.0);       // envelopes start at full level
    EXPECT_EQ(portable::sin(0.0), 0.0);
    EXPECT_EQ(portable::cos(0.0), 1.0);
    EXPECT_EQ(portable::tanh(0.0), 0.0);
    EXPECT_EQ(portable::exp(-2000.0), 0.0);   // a long-finished decay is silence
    EXPECT_EQ(portable::tanh(50.0), 1.0);
    EXPECT_EQ(portable::tanh(-50.0), -1.0);
    EXPECT_EQ(portable::exp(1000.0), HUGE_VAL);
}
} // namespace
