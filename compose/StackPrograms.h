// The shader programs that sum a pass of the additive stack, one per way of sharing
// its terms out among the units.
#pragma once

#include <GL/gl.h>
#include <string>

constexpr int maxStackUnits = 8; // texture units a pass may sum

// How many terms each unit of a pass adds from its one fetch, "2112" for four units.
using Terms = std::string;

// Made at first use and kept for the process's one context; 0 where the driver failed.
// offsets: the waves' coordinates looked up per pixel from the offset texture, bound
// on the unit after the terms'.
GLuint stackProgram(const Terms& terms, bool offsets = false);

// GLSL 1.10 comes with GL 2.0; every program a pass of up to `units` units may need must link.
bool hasShaders(int units);
