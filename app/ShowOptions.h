// The show's command line: the few things a user may change about a run.
#pragma once

#include "app/ScaleController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ShowOptions {
    // Seeks multiply the time by 1764 in 32 bits, so later times would wrap.
    static constexpr int32_t maxStartMs = 1200000;
    // The sizes --size takes each way, as the capture tool takes them.
    static constexpr int32_t minSide = 64, maxSide = 8192;

    bool fullscreen = true;          // false: start in a window
    std::string dataDir;             // empty: the current directory
    bool mute = false;               // no audio device is opened
    std::optional<int32_t> startMs;  // show time to begin at, ms
    int32_t width = 640, height = 480; // pixels; with native the window takes the desktop's
    bool scaled = false;             // draw the whole frame sharp at width x height
    bool native = false;             // fullscreen over the desktop at its own size, no mode change
    bool loop = false;               // the show again from its intro whenever it ends
    std::optional<uint32_t> display; // the display to play on, 0 first; unset: the first
    bool verbose = false;            // how the frame is drawn here, said on standard error
    // The drawing scale k': fixed, or following the machine (what the command line gives
    // unless --scale says otherwise); unset: the scene's own, as captures draw.
    std::optional<ScaleRequest> scale;
    std::string launchDirectory = "."; // where the show was started; screenshots fall back to it
};

struct CommandLine {
    enum class Outcome { run, done, badUsage };
    Outcome outcome = Outcome::run;
    ShowOptions options;
    std::string text; // done: what to print on standard output; badUsage: the one-line error
    bool help = false; // done for --help: the text still lacks the displays, which showHelp names
};

// A display's size, as --help and the error for a display not there list them.
struct DisplaySize {
    uint32_t width, height; // pixels
};

CommandLine parseShowOptions(int argc, char** argv);

// The short usage lines that follow an error.
std::string showUsage();
// The whole --help text, naming the displays there are.
std::string showHelp(const std::vector<DisplaySize>& displays);
// "0 (1920x1080), 1 (1280x1024)", or "none found".
std::string displayList(const std::vector<DisplaySize>& displays);
// The error for --display N when there is no display N; empty when there is one.
std::string missingDisplayError(uint32_t display, const std::vector<DisplaySize>& displays);
