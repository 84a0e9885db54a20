// Band overlays added (a texture times its alpha, plus destination), several to a
// multitextured pass instead of one blended pass each.
#pragma once

#include "assets/FrameGeometry.h"
#include "compose/StackPrograms.h"

#include <vector>

class Texture;

// One overlay of the sum: the whole texture over the band, as overlayAdditive draws
// it, or its coordinates bent as overlayWave bends them.
struct StackedTexture {
    Texture* texture;
    float alpha;               // 0 to 1
    bool wave;
    float waveT, waveS, phase; // as overlayWave takes them
};

// How a context sums: a shader that rounds every term as the blended pass would, so
// that any alpha may be summed, or not at all. Without shaders the overlays are
// drawn call by call: texture combiners round the sum once, not each term, and miss
// the blended passes by several steps.
enum class StackPath { none, shader };

struct StackSupport {
    StackPath path;
    int units; // textures a pass may sum, at most eight
    // Waves drawn as one quad, their offsets looked up per pixel (shader path with
    // float textures), instead of the grid: the same coordinates but for their last
    // bits, without the grid's small triangles.
    bool waveOffsets = false;
};

StackSupport additiveStackSupport();

constexpr int maxStackedTextures = 64; // layers one call may sum

// One pass's program: its terms to a unit, and whether it looks wave offsets up.
struct StackProgramKey {
    Terms terms;
    bool offsets;
    bool operator==(const StackProgramKey&) const = default;
};

// The programs drawAdditiveStack would ask for to sum these layers over a band of
// bandWidth x bandHeight, in its order; none but on the shader path.
std::vector<StackProgramKey> additiveStackPrograms(const StackedTexture* layers, int count,
                                                   const StackSupport& support, int bandWidth, int bandHeight);

// Adds the textures (at most maxStackedTextures) over the letterboxed band of `frame`
// in a width x height window. Each pass
// clamps its sum at white; with nothing negative in the sum that equals the clamp
// after every blended pass. The shader rounds each term as a blended pass would.
// The texture units come back as they were; the depth test is left off and
// blending on with (GL_SRC_ALPHA, GL_ONE).
void drawAdditiveStack(const StackedTexture* layers, int count, const StackSupport& support, int width,
                       int height, const FrameGeometry& frame);
