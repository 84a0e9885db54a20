// Turns the score into the finished stereo mix.
#pragma once

#include "tools/soundtrack/Note.h"

#include <cstdint>
#include <vector>

// Renders the first `frames` frames of the score on all cores, then limits and
// quantises it to interleaved 16-bit stereo.
std::vector<int16_t> mixDown(const std::vector<Note>& score, int64_t frames, void (*progress)(double fraction));
