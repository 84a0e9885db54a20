// The show, headless or on a display, with its clock in the tool's hands: the
// show's own window, application object, scene and frame code, one frame at a
// time, each read back before it is presented.
#pragma once

#include "tools/capture/FrameClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Desktop;

struct RendererOptions {
    std::string dataDir = ".";
    int width = 640, height = 480;
    bool onDisplay = false; // a visible window instead of SDL's offscreen driver
    bool literal = false;   // every scheduled call drawn on its own
    bool scaled = false;    // the whole frame drawn at the window's size, not for 640x480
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
    // Window pixels per pixel of the 640x480 layout the frame is drawn at (1 for it).
    double drawnScale() const;
    // The letterbox band's rows, counted from the bottom as frame() holds them.
    int bandBottom() const;
    int bandHeight() const;
    std::string musicPath() const;

private:
    std::unique_ptr<Desktop> backend;
    bool started = false; // the show's window and application exist
    std::vector<uint8_t> pixels;
};
