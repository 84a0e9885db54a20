// Single-quad texture draws: the shrinking blit and the three letterboxed overlays.
#pragma once

class Texture;

// Rows of the window above and below the letterboxed band, pixels.
constexpr int letterboxMargin = 104;

void blitTexture(int width, int height, Texture& texture, int x = 0, int y = 0);
void overlayAdditive(float alpha, int width, int height, Texture& texture);
void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture);
void overlayInvertFrame(float alpha, int width, int height, Texture& texture);

// The frame says when the depth buffer holds nothing but a cleared 1 that the overlays
// leave alone: the depth test of their flat quads (depth 0.5, less-than) then always
// passes, and a software renderer is spared reading the buffer for every fragment.
void setOverlayDepthCleared(bool cleared);

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);
