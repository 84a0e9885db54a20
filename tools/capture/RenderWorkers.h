// A frame range rendered by several processes at once, its frames taken back in order.
#pragma once

#include "tools/capture/FrameClock.h"
#include "tools/capture/ShowRenderer.h"

#include <cstdint>
#include <functional>
#include <string>

// What every renderer says once it has started the show.
struct RendererReport {
    int width = 0, height = 0;
    std::string musicPath;
};

// The frames of a range, in order. `frame` gets null pixels when the renderer has
// written the frame as a PNG itself.
struct FrameConsumer {
    std::function<bool(const RendererReport&, std::string* error)> ready;
    std::function<bool(int64_t k, const uint8_t* rgba, std::string* error)> frame;
};

struct WorkerJob {
    RendererOptions renderer; // data directory absolute
    int from = 0;             // show ms of frame 0
    FrameRate rate;
    int64_t count = 0;        // frames
    int jobs = 1;             // processes
    std::string pngFolder;    // when set, frame k is written there as a numbered PNG
};

// Renders the job's frames in `jobs` child processes, each with its own GL context.
// False with a one-line reason when a renderer fails, the consumer refuses a frame or
// an interrupt arrives (noted by an output::InterruptNote); the renderers are gone by
// the time it returns.
bool renderInWorkers(const WorkerJob& job, const FrameConsumer& consumer, std::string* error);

// The number of renderers that captures fastest on this machine.
int defaultJobs();
