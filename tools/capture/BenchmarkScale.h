// The benchmark's run of the show's drawing-scale adaptation: each frame drawn at the
// scale chosen so far, its measured time fed back, the steps reported with the times.
#pragma once

#include "app/DrawingScale.h"

#include <cstdint>
#include <vector>

class ShowRenderer;

class BenchmarkScale {
public:
    // adapting: --scale auto; otherwise every frame is drawn at the scale the renderer
    // was started with. refreshHz: the display the adaptation aims at (the --fps rate).
    BenchmarkScale(ShowRenderer& show, bool adapting, double refreshHz);

    void beforeFrame();
    void afterFrame(double frameMs);
    // For a frame drawn again (the per-layer pass): the scale it had the first time.
    void drawAgainAt(int64_t frame);
    // k' of each frame drawn so far, in order.
    const std::vector<double>& frameScales() const { return scales; }
    const std::vector<ScaleStep>& steps() const { return drawing.steps(); }

    // What the run drew at: the steps and the frame times by scale, and the frames over
    // one and two refreshes after the first second (frameMs: every frame, in order).
    void print(const std::vector<double>& frameMs) const;

private:
    ShowRenderer& show;
    bool adapting;
    double refreshHz;
    DrawingScale drawing;
    std::vector<double> scales;
};
