// Single-quad texture draws: the shrinking blit and the three letterboxed overlays.
// The frame overlays take the band copy's place in its target from the band's frame.
#pragma once

#include "compose/ScreenSetup.h"

class Texture;

void blitTexture(int width, int height, Texture& texture, int x = 0, int y = 0);

// Each over the band of `band.frame` in a width x height window; without `band`, the
// show's own layout drawn as written.
void overlayAdditive(float alpha, int width, int height, Texture& texture, const BandDraw& band);
void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture, const BandDraw& band);
void overlayInvertFrame(float alpha, int width, int height, Texture& texture, const BandDraw& band);

inline void overlayAdditive(float alpha, int width, int height, Texture& texture)
{
    overlayAdditive(alpha, width, height, texture, literalBand(width, height));
}
inline void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture)
{
    overlayAdditiveFrame(alpha, width, height, texture, literalBand(width, height));
}
inline void overlayInvertFrame(float alpha, int width, int height, Texture& texture)
{
    overlayInvertFrame(alpha, width, height, texture, literalBand(width, height));
}
