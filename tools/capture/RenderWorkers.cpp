// Each renderer is a fork of the tool made before any GL exists (RendererChild); the
// parent keeps a few chunks of each (RendererSet) and passes frames on strictly in order.
#include "tools/capture/RenderWorkers.h"

#include "output/Interrupts.h"
#include "platform/sdl/SoftwareGlThreads.h"
#include "tools/capture/FrameChunks.h"
#include "tools/capture/RendererSet.h"

#include <algorithm>

namespace {

// Small chunks keep the renderers close together, so the frames the parent must hold
// stay few; a chunk that begins in a held stretch costs its renderer a frame of warm-up
// (more where the mirror tiles write the held copy).
constexpr int64_t chunkFrames = 12;
constexpr size_t heldChunks = 2; // per renderer, beyond the one being passed on

bool renderAll(const WorkerJob& job, const FrameConsumer& consumer, std::string* error)
{
    const std::vector<FrameChunk> chunks = cutIntoChunks(job.count, chunkFrames);
    if (chunks.empty()) {
        *error = "no frames to render";
        return false;
    }
    const size_t jobs = std::min(size_t(std::max(job.jobs, 1)), chunks.size());
    RendererSet set(job, consumer, heldChunks * size_t(chunkFrames));
    if (!set.start(chunks, jobs, error))
        return false;
    for (size_t c = 0; c < chunks.size(); ++c) {
        Renderer& r = set.at(c % jobs);
        for (int64_t k = chunks[c].first; k < chunks[c].end; ++k) {
            if (!set.awaitFrame(r, error))
                return false;
            const bool pixels = job.pngFolder.empty();
            if (!consumer.frame(k, pixels ? r.ready.front().data() : nullptr, error))
                return false;
            set.recycle(std::move(r.ready.front()));
            r.ready.pop_front();
        }
    }
    return set.finish(error);
}

} // namespace

bool renderInWorkers(const WorkerJob& job, const FrameConsumer& consumer, std::string* error)
{
    if (renderAll(job, consumer, error))
        return true;
    // An interrupt from the terminal reaches the renderers too; their end is its effect.
    if (output::InterruptNote::arrived())
        *error = "interrupted; nothing was written";
    return false;
}

int defaultJobs()
{
    return usableCores();
}
