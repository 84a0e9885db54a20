// A picture of the frame times over the show: a dot a frame, the 60 Hz budget as a
// line, the scenes named along the time axis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlottedFrame {
    int32_t showMs;
    double ms; // the frame's time
};

// A run of frames whose sections draw the same 3D scenes, from fromMs on.
struct SceneSpan {
    int32_t fromMs;
    std::string name; // the scenes' layer names joined by '+'; "none" for frames without one
};

// The spans of the frames at these show times (in order), as the schedule plans them,
// a section being eight beats (from beat -1 on) and named by all the scenes it draws.
std::vector<SceneSpan> sceneSpans(const std::vector<int32_t>& showMs);

struct FrameTimePlot {
    static constexpr double budgetMs = 1000.0 / 60.0;
    static constexpr int width = 1600, height = 500; // pixels
    static constexpr int left = 56, right = 12, top = 24, bottom = 64; // margins around the chart, pixels

    double topMs = 0; // the time at the chart's top row; frames above it sit on that row
    std::vector<uint8_t> rgba; // top row first

    // The row of a frame time and the column of a show time, in the whole picture.
    int rowOf(double ms) const;
    int columnOf(int32_t showMs) const;

    int32_t fromMs = 0, toMs = 1;
};

// Draws the frames of the show times fromMs to toMs with their scenes.
FrameTimePlot plotFrameTimes(const std::vector<PlottedFrame>& frames, const std::vector<SceneSpan>& scenes,
                             int32_t fromMs, int32_t toMs);
