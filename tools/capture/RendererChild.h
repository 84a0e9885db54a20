// A renderer process: it starts the show from nothing, as a serial capture does,
// renders every jobs-th chunk of the range and sends each frame to its parent.
#pragma once

#include "tools/capture/FrameChunks.h"
#include "tools/capture/RenderWorkers.h"

#include <cstddef>
#include <sys/types.h>
#include <vector>

// The renderer's whole life in the forked child: it sends down `fd` and ends with 0
// once every frame it owes is sent, else 1; it ends too if `parent` goes.
[[noreturn]] void runRenderer(const WorkerJob& job, const std::vector<FrameChunk>& chunks, size_t index, size_t jobs,
                              int fd, pid_t parent);
