// The frame benchmark: the whole show at fixed steps, timed frame by frame and layer by layer.
#pragma once

#include <string>
#include <vector>

class ShowRenderer;
struct CaptureRequest;

struct FrameStats {
    double median, p95, p99, max, mean; // milliseconds
};

// Order statistics of frame times (nearest rank); all zero for no frames.
FrameStats frameStats(std::vector<double> ms);

int runFrameBenchmark(ShowRenderer& show, const CaptureRequest& request);
