// The 2D set-up every flat draw shares: the pass and band sizes, the screen projection,
// the additive blend and the letterboxed band.
#pragma once

// The 3D scene pass at the lower left of the back buffer, pixels.
constexpr int passWidth = 512;
constexpr int passHeight = 256;
// Rows of the window above and below the letterboxed band, pixels.
constexpr int letterboxMargin = 104;
// The band copies always take this rectangle at (0, letterboxMargin), pixels.
constexpr int bandWidth = 640;
constexpr int bandHeight = 272;

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);

// Source times its alpha plus destination, no depth writes, no culling, smooth shading.
void setAdditiveBlend();

// The letterbox viewport of a width x height window, its screen projection and the
// additive blend; the depth test is left to the caller.
void beginLetterbox(int width, int height);
