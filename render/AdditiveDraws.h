// Additive draws (source times its alpha, plus destination) made cheaper where the
// result cannot differ: skipped when invisible, unweighted when the weight is 1.
#pragma once

#include "render/FramePaths.h"

class Texture;

// True when a draw of `texture` in colour alpha `alpha`, under the current state,
// would leave every pixel as it is: an added source weighted by a fragment alpha that
// can only be the colour's, below a quarter of the finest colour step, and no depth
// writes. Such draws are skipped after their state is set.
bool invisibleAdditive(float alpha, const Texture& texture);

// An invisible draw, where the frame skips them.
inline bool skipsAdditive(const FramePaths& paths, float alpha, const Texture& texture)
{
    return paths.skipInvisible && invisibleAdditive(alpha, texture);
}

// True when a draw of `texture` under the current state adds its colours times the
// current colour's alpha to the framebuffer, and nothing else.
bool addsTexelsTimesAlpha(const Texture& texture);

// While it lives, where the frame allows it, an additive blend whose source weight is
// a fragment alpha of exactly 1 runs as a plain sum, the same sum without the multiply.
class PlainAdditiveBlend {
public:
    PlainAdditiveBlend(const FramePaths& paths, float alpha, const Texture& texture);
    ~PlainAdditiveBlend();
    PlainAdditiveBlend(const PlainAdditiveBlend&) = delete;
    PlainAdditiveBlend& operator=(const PlainAdditiveBlend&) = delete;

private:
    bool plain;
};
