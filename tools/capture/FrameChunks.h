// A frame range cut into chunks that separate processes render on their own.
#pragma once

#include "tools/capture/FrameClock.h"

#include <cstdint>
#include <vector>

struct FrameChunk {
    int64_t first = 0, end = 0; // frame indices of the range, half-open
};

// Consecutive chunks of at least `size` frames covering frames [0, count) of the range
// that starts at `from`. Every chunk but the first starts at a frame that refreshes the
// held copy of the freeze-frame layer, so a renderer can start there cold and draw what
// a serial capture draws; the first warms up as the serial capture does.
std::vector<FrameChunk> cutIntoChunks(int from, const FrameRate& rate, int64_t count, int64_t size);
