// Frame times gathered as the show plays, and their order statistics, for the
// one-line summary --verbose prints at the end and for the capture benchmark.
#pragma once

#include <string>
#include <vector>

struct FrameStats {
    double median, p95, p99, max, mean; // milliseconds
};

// Order statistics of frame times (nearest rank); all zero for no frames.
FrameStats frameStats(std::vector<double> ms);

class FrameTimes {
public:
    // One drawn frame: its time (ms) and the scale it was drawn at.
    void add(double ms, double scale);
    // "trox: 1200 frames; frame ms median 6.1, p99 9.8, worst 14.0; 0 scale steps;
    // shown at 60 a second, 0 changes of pace"
    std::string summary(double shownPerSecond, int paceChanges) const;

    size_t frames() const { return ms.size(); }
    int scaleSteps() const { return steps; }

private:
    std::vector<double> ms;
    double lastScale = 0;
    int steps = 0;
};
