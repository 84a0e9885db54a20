// Chunk boundaries follow the freeze-frame layer: it is the one picture a frame
// carries over to the next.
#include "tools/capture/FrameChunks.h"

#include "timeline/Schedule.h"

#include <algorithm>

std::vector<FrameChunk> cutIntoChunks(int from, const FrameRate& rate, int64_t count, int64_t size)
{
    std::vector<FrameChunk> chunks;
    for (int64_t first = 0; first < count;) {
        int64_t end = std::min(first + std::max<int64_t>(size, 1), count);
        while (end < count && planFrame(frameTime(from, rate, end)).freezeHeld)
            ++end;
        chunks.push_back({first, end});
        first = end;
    }
    return chunks;
}
