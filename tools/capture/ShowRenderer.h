// The show, headless or on a display, with its clock in the tool's hands: the
// show's own window, application object, scene and frame code, one frame at a
// time, each read back before it is presented.
#pragma once

#include "assets/SumVerdicts.h"

#include "tools/capture/FrameClock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Desktop;

struct RendererOptions {
    std::string dataDir = ".";
    int width = 640, height = 480;
    bool onDisplay = false; // a visible window instead of SDL's offscreen driver
    bool literal = false;   // every scheduled call drawn on its own
    bool scaled = false;    // the whole frame drawn at the window's size, not for 640x480
    std::optional<double> scale; // k' of a scaled frame, 1 to k; unset: k
    bool prepared = false;  // every kind of frame drawn once first, as in the show's intro; for timing
};

class ShowRenderer {
public:
    ShowRenderer();
    ~ShowRenderer();
    ShowRenderer(const ShowRenderer&) = delete;
    ShowRenderer& operator=(const ShowRenderer&) = delete;

    // Opens the window and loads the show's data; false with a one-line reason.
    bool start(const RendererOptions& options, std::string* error);

    // Draws the frame of show time ms and, unless told not to, leaves its pixels
    // (RGBA, bottom row first) in frame().
    void render(int32_t ms, bool readBack = true);
    // How many frames of the grid of `rate` that ends at ms must be drawn before
    // ms for frame ms to look as it does in the live show.
    static int64_t warmUpFrames(int32_t ms, const FrameRate& rate);
    // Draws the frames of the warm-up grid, then ms itself.
    void renderSettled(int32_t ms, const FrameRate& rate);

    const std::vector<uint8_t>& frame() const { return pixels; }
    int width() const;
    int height() const;
    // The letterbox band's rows, counted from the bottom as frame() holds them.
    int bandBottom() const;
    int bandHeight() const;
    // The scale k' the next frames are drawn at (1 to k; unset: k), as the benchmark's
    // adaptation chooses it.
    void setDrawScale(std::optional<double> k);
    // The output's k and the k' the last frame was drawn at.
    double outputScale() const;
    double drawScale() const;
    std::string musicPath() const;
    // What this context's probe found of the summed paths.
    SumVerdicts sums() const;

private:
    std::unique_ptr<Desktop> backend;
    bool started = false; // the show's window and application exist
    std::vector<uint8_t> pixels;
};
