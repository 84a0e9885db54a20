// The offscreen surface a frame drawn below the output's scale goes into, and the
// filtered scaling that takes its band onto the window or a picture into a new size.
#pragma once

#include "assets/FrameGeometry.h"

#include <GL/gl.h>

class Texture;

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget(); // needs the context current
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // A colour and depth surface of width x height with the window's bit depths; false
    // (and nothing held) where the driver cannot draw into it.
    bool make(int width, int height);
    void release();
    bool made() const { return framebuffer != 0; }

    // Draws go into the target from here on.
    void bind() const;
    // The window again, black, with the target's `band`
    // scaled into `shown`.
    void show(const PixelRect& band, const PixelRect& shown) const;

private:
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0; // pixels
};

// `from`'s picture inside `fromRect` drawn scaled, filtered, into `to` inside `toRect`,
// so a render target made anew keeps what the old one held; `from`, about to go, may
// have the pixels around fromRect changed. False where the driver cannot draw into
// textures; `to` is left as it was.
bool drawScaledInto(const Texture& from, const PixelRect& fromRect, const Texture& to, const PixelRect& toRect);
