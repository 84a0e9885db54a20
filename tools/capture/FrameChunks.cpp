// Only the freeze-frame copy (slot 23) carries a picture from one frame to the next:
// a frame that refreshes it copies the band before reading it, and between refreshes
// only the mirror tiles write it.
#include "tools/capture/FrameChunks.h"

#include "timeline/Schedule.h"
#include "tools/capture/ShowRenderer.h"

#include <algorithm>

namespace {

bool copiesForMirrorTiles(const FramePlan& plan)
{
    return std::any_of(plan.begin(), plan.end(), [](const ScheduledCall& c) { return c.op == CallOp::mirrorTiles; });
}

} // namespace

std::vector<FrameChunk> cutIntoChunks(int64_t count, int64_t size)
{
    std::vector<FrameChunk> chunks;
    for (int64_t first = 0; first < count; first += std::max<int64_t>(size, 1))
        chunks.push_back({first, std::min(first + std::max<int64_t>(size, 1), count)});
    return chunks;
}

std::vector<int64_t> warmUpBefore(int from, const FrameRate& rate, int64_t first)
{
    std::vector<int64_t> frames;
    if (!planFrame(frameTime(from, rate, first)).freezeHeld)
        return frames;
    // Where the serial capture began drawing; its copy started out black there.
    const int64_t serialStart = -ShowRenderer::warmUpFrames(from, rate);
    for (int64_t k = first - 1; k >= serialStart; --k) {
        const FramePlan plan = planFrame(frameTime(from, rate, k));
        if (!plan.freezeHeld || copiesForMirrorTiles(plan))
            frames.push_back(k);
        if (!plan.freezeHeld)
            break;
    }
    std::reverse(frames.begin(), frames.end());
    return frames;
}
