// The driver and what this context's probe chose for the summed layers, in words,
// for the show's --verbose lines and the capture benchmark's paths line.
#pragma once

#include "assets/SumVerdicts.h"

#include <string>

// The current context's driver: "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (...) Mesa 22.3.6".
std::string glDriverText();

// Each summed layer and how the fast frames draw it, with the probe's reason where it
// turned the sum down, and the exact shortcuts it turned down with their reason:
// "overlay stack summed by shader; beat flashes call by call (probe: flashes off by
// ...); probed in 2.9 ms".
std::string summedLayersText(const SumVerdicts& sums);
