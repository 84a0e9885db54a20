// The capture's fixed frame clock: frame k of a range is the whole show
// millisecond that frame k's instant rounds down to.
#pragma once

#include <cstdint>
#include <string>

struct FrameRate {
    int64_t numerator = 60; // frames per `denominator` seconds
    int64_t denominator = 1;
};

// "60", "60000/1001" or "29.97"; false for anything else or a rate not above zero.
bool parseFrameRate(const std::string& text, FrameRate* rate);

// Show time (ms) of frame k counted from `from`.
int frameTime(int from, const FrameRate& rate, int64_t k);

// Frames whose time lies in [from, to).
int64_t frameCount(int from, int to, const FrameRate& rate);

// Milliseconds between frames, as a real number, for statistics.
double framePeriodMs(const FrameRate& rate);
