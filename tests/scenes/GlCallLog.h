// A log of the GL calls the scenes make, taken by standing in for a few GL entry
// points in the test program and passing each call on to the real library.
#pragma once

#include <string>
#include <vector>

struct GlCall {
    std::string name;
    std::vector<double> args;
};

// Calls are logged only between start and stop.
void startGlCallLog();
std::vector<GlCall> stopGlCallLog();
