// The 2D set-up every flat draw shares: the screen projection, the additive blend, the
// letterboxed band, and what the frame hands a draw over the band.
#pragma once

#include "assets/FrameGeometry.h"
#include "render/FramePaths.h"

// What the depth buffer under the band holds. Cleared: nothing but a cleared 1 (depth
// range 0-1) that nothing writes; the depth test of the flat quads (depth 0.5,
// less-than) then always passes, and a software renderer is spared reading the buffer
// for every fragment.
enum class BandDepth { unknown, cleared };

// What the frame hands a draw over the band: its layout, the shortcuts it takes and
// what the band's depth holds.
struct BandDraw {
    FrameGeometry frame;
    FramePaths paths;
    BandDepth depth = BandDepth::unknown;
};

// The show's own layout in a width x height window, every call drawn as written.
BandDraw literalBand(int width, int height);

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);

// Source times its alpha plus destination, no depth writes, no culling, smooth shading.
void setAdditiveBlend();

// The frame's letterbox viewport in a width x height window, its screen projection and
// the additive blend; the depth test is left to the caller.
void beginLetterbox(int width, int height, const FrameGeometry& frame);
