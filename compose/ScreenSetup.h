// The 2D set-up every flat draw shares: the frame being drawn, the screen projection,
// the additive blend and the letterboxed band.
#pragma once

#include "assets/FrameGeometry.h"

// The layout of the frame being drawn, which the frame sets before its first flat
// draw; the draws that are handed only the window's size take the band from it.
// Until set it is the show's own 640x480 layout.
void setCurrentFrame(const FrameGeometry& frame);
const FrameGeometry& currentFrame();

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);

// Source times its alpha plus destination, no depth writes, no culling, smooth shading.
void setAdditiveBlend();

// The letterbox viewport of a width x height window (the current frame's band when it
// is scaled), its screen projection and the additive blend; the depth test is left to
// the caller.
void beginLetterbox(int width, int height);
