// Proves, once per GL context and before its first frame, that each summed path
// draws on this driver what its blended passes draw here.
#pragma once

#include "assets/SumVerdicts.h"
#include "compose/AdditiveStack.h"
#include "compose/FlashRhythm.h"
#include "compose/SpinningFlashes.h"

#include <functional>

// How far a sum may lie from its blended passes in any channel of any pixel, and on
// average over the probe's colour channels.
struct SumBound {
    int largest;
    double mean;
};

// Whole textures and the grid's waves: the same bytes.
inline constexpr SumBound stackBound{0, 0.0};
// Waves over one quad, their offsets looked up: a texel now and then across a half step.
inline constexpr SumBound offsetWaveBound{2, 0.01};
// The flashes, each term sampled at a slightly other place than its quad samples it.
inline constexpr SumBound flashBound{4, 0.25};

// The sums as the frame draws them; a probe may be handed others, to see it refuse them.
struct SumDrawers {
    std::function<void(const StackedTexture* layers, int count, const StackSupport& support, int width, int height,
                       const FrameGeometry& frame)>
        stack = drawAdditiveStack;
    // Null where it summed, else why not; the quads are then drawn one by one.
    std::function<const char*(const FlashRhythm& rhythm, int width, int height, Texture& fire)> flashes =
        drawSummedFlashes;
};

// Draws each rounding case both ways in an offscreen target, reads them back and
// compares. Every GL state it touches comes back as it was; the window's framebuffer
// is left alone where the driver has framebuffer objects, else the probe draws in a
// corner of the back buffer, which the frame clears before it draws.
SumVerdicts probeSums(const SumDrawers& drawers = SumDrawers());
