// What a capture run was asked for, and the runs themselves.
#pragma once

#include "tools/capture/FrameClock.h"
#include "tools/capture/ShowRenderer.h"

#include <cstdint>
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
    int jobs = 0;                 // renderer processes for ranges; 0: the machine's default
    double everyBeats = 4;        // contact sheet step
    std::string out;              // absolute; "-" is standard output for a video
    bool overwrite = false;       // replace output files that exist
    bool adaptScale = false;      // the benchmark chooses k' from its frame times, as the show would
    std::string frameTimesOut;    // benchmark: the CSV of every frame's times; absolute, empty for none
    std::string plotOut;          // benchmark: the PNG of the frame times; absolute, empty for none
};

constexpr int showFirstMs = 400;  // the show's first frame: the music starts
constexpr int showEndMs = 202334; // the first millisecond of beat 606

// dir/000042suffix: frame files sort in frame order.
std::string framePath(const std::string& dir, int64_t index, const char* suffix);

// Frame k of a sequence as a PNG in the folder being staged for it; a failure names
// the frame, not the staging folder that will be gone.
bool writeFramePng(const std::string& stagedFolder, int64_t k, int width, int height, const uint8_t* rgbaBottomUp,
                   std::string* error);

// A PNG that appears whole or not at all, from RGBA given bottom row first.
bool writeWholePng(const std::string& path, bool overwrite, int width, int height, const uint8_t* rgbaBottomUp,
                   std::string* error);

int runCapture(const CaptureRequest& request);
