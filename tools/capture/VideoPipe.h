// Frames piped to ffmpeg as raw RGBA, muxed with the soundtrack into an H.264 file.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "tools/capture/FrameClock.h"

struct VideoSettings {
    std::string outputPath;  // "-": standard output
    std::string musicPath;   // empty: no audio stream
    int width = 640, height = 480;
    FrameRate rate;
    int firstFrameMs = 0;    // show time of frame 0
    int musicStartMs = 400;  // show time at which the music's first sample plays
    int durationMs = 0;      // length of the video
};

class VideoPipe {
public:
    VideoPipe() = default;
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    bool open(const VideoSettings& settings, std::string* error);
    // One RGBA frame, bottom row first (ffmpeg flips it).
    bool write(const uint8_t* rgba, std::string* error);
    // Waits for ffmpeg; false when it failed.
    bool close(std::string* error);
    // Ends ffmpeg without waiting for it to finish the file.
    void abort();

private:
    pid_t child = -1;
    int input = -1;
    size_t frameBytes = 0;
};
