// Single-quad texture draws: the shrinking blit and the three letterboxed overlays.
// The frame overlays take the band copy's place in its target from the current frame.
#pragma once

#include "compose/ScreenSetup.h"

class Texture;

// What the depth buffer under the band holds. Cleared: nothing but a cleared 1 (depth
// range 0-1) that nothing writes; the depth test of the flat quads (depth 0.5,
// less-than) then always passes, and a software renderer is spared reading the buffer
// for every fragment.
enum class BandDepth { unknown, cleared };

void blitTexture(int width, int height, Texture& texture, int x = 0, int y = 0);
void overlayAdditive(float alpha, int width, int height, Texture& texture, BandDepth depth = BandDepth::unknown);
void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture,
                          BandDepth depth = BandDepth::unknown);
void overlayInvertFrame(float alpha, int width, int height, Texture& texture, BandDepth depth = BandDepth::unknown);
