// A frame range cut into chunks that separate processes render on their own, and
// what a renderer must draw before a chunk so that its frames equal the serial ones.
#pragma once

#include "tools/capture/FrameClock.h"

#include <cstdint>
#include <vector>

struct FrameChunk {
    int64_t first = 0, end = 0; // frame indices of the range, half-open
};

// Consecutive chunks of `size` frames (the last may be shorter) covering [0, count).
std::vector<FrameChunk> cutIntoChunks(int64_t count, int64_t size);

// The frames of the range from `from` (indices, ascending, possibly below 0 as a serial
// capture's own warm-up is) that a fresh renderer draws before frame `first` (above 0)
// so that the held copy of the freeze-frame layer holds what the serial capture left in
// it: nothing when frame `first` refreshes the copy itself; else the last frame that
// refreshed it and every frame since that copied the band into it for the mirror tiles.
std::vector<int64_t> warmUpBefore(int from, const FrameRate& rate, int64_t first);
