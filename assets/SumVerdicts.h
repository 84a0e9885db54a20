// What this GL context showed, once, of the summed paths: whether each draws the
// picture its blended passes draw on this driver, and why not where it does not;
// and whether the driver's blended passes round as the exact shortcuts assume.
#pragma once

#include <string>

struct SumVerdict {
    bool agrees = false;
    std::string why = "not probed"; // empty where it agrees
};

struct SumVerdicts {
    bool probed = false;
    SumVerdict stack;   // the overlay stack, summed by shader
    SumVerdict flashes; // the beat flashes, summed by shader
    // Every blended pass lands in 8-bit steps, a flush between passes or not: what the
    // exact shortcuts that leave out, reorder or split passes rest on. A driver that
    // keeps finer colour between flushes takes none of them.
    SumVerdict eightBitPasses;
    double ms = 0.0;    // what the probe took, read back included
};
