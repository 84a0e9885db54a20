// Single-quad texture draws: the shrinking blit and the three letterboxed overlays.
#pragma once

class Texture;

// Rows of the window above and below the letterboxed band, pixels.
constexpr int letterboxMargin = 104;

void blitTexture(int width, int height, Texture& texture);
void overlayAdditive(float alpha, int width, int height, Texture& texture);
void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture);
void overlayInvertFrame(float alpha, int width, int height, Texture& texture);

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);
