// What a capture run was asked for, and the runs themselves.
#pragma once

#include "tools/capture/FrameClock.h"
#include "tools/capture/ShowRenderer.h"

#include <optional>
#include <string>
#include <vector>

enum class CaptureMode { none, stills, sequence, video, sheet, benchmark };

struct CaptureRequest {
    CaptureMode mode = CaptureMode::none;
    RendererOptions renderer;
    std::string dataDirAbsolute;
    std::vector<int> times;       // stills, show ms
    std::optional<int> from, to;  // ranges, show ms, half-open
    FrameRate rate;               // frames per second
    double everyBeats = 4;        // contact sheet step
    std::string out;              // absolute
};

constexpr int showFirstMs = 400;  // the show's first frame: the music starts
constexpr int showEndMs = 202334; // the first millisecond of beat 606

int runCapture(const CaptureRequest& request);
