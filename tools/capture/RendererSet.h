// The parent's side of the renderer processes: it starts them, reads their reports
// and frame records from their pipes, and reaps them.
#pragma once

#include "tools/capture/FrameChunks.h"
#include "tools/capture/RenderWorkers.h"
#include "tools/capture/RendererProtocol.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <sys/types.h>
#include <vector>

struct Renderer {
    pid_t pid = -1;
    int fd = -1;
    int64_t frames = 0;       // frames it owes
    int64_t received = 0;
    ReportHeader header{};
    size_t headerHave = 0;
    std::string path;
    bool reported = false;
    std::vector<uint8_t> filling;
    size_t filled = 0;
    std::deque<std::vector<uint8_t>> ready; // whole frame records, oldest first
    bool ended = false;
};

class RendererSet {
public:
    // heldFrames: the records a renderer may have waiting before it is read no further.
    RendererSet(const WorkerJob& job, const FrameConsumer& consumer, size_t heldFrames);
    ~RendererSet() { stop(); }
    RendererSet(const RendererSet&) = delete;
    RendererSet& operator=(const RendererSet&) = delete;

    // Renderer i of `jobs` renders chunks i, i + jobs, ...
    bool start(const std::vector<FrameChunk>& chunks, size_t jobs, std::string* error);
    Renderer& at(size_t i) { return renderers[i]; }
    // Reads what the renderers have sent until `current` holds a frame; false on an
    // interrupt too.
    bool awaitFrame(Renderer& current, std::string* error);
    // Reaps every renderer; false unless each ended well after sending all it owed.
    bool finish(std::string* error);
    void recycle(std::vector<uint8_t>&& buffer) { spare.push_back(std::move(buffer)); }
    void stop();

private:
    bool readFrom(Renderer& r, std::string* error);
    bool takeReport(Renderer& r, std::string* error);
    bool failed(Renderer& r, std::string* error);

    const WorkerJob& job;
    const FrameConsumer& consumer;
    std::vector<Renderer> renderers;
    std::vector<std::vector<uint8_t>> spare;
    size_t recordBytes = 0; // a frame's bytes down the pipe: known once a renderer reports
    size_t heldFrames = 0;
    bool consumerReady = false;
};
