// Per-pixel wave offsets: t's along the band's columns, s's along its rows.
#define GL_GLEXT_PROTOTYPES 1
#include "compose/WaveOffsets.h"

#include "compose/AdditiveStack.h"
#include "compose/GridDistortions.h"

#include <GL/glext.h>
#include <algorithm>
#include <array>

namespace {

constexpr int cells = waveGridCells;
constexpr int offsetRows = 4; // t's and s's offsets of four waves, then of four more
using Coordinates = std::array<float, waveGridVertices * 2>;

// The offset at each pixel centre of `pixels`, linear between the grid lines' values.
template <typename AtLine>
void between(int pixels, const AtLine& atLine, float* out)
{
    for (int p = 0; p < pixels; ++p, out += 4) {
        const double at = (p + 0.5) * cells / pixels;
        const int line = std::min(int(at), cells - 1);
        const double f = at - line;
        *out = float(atLine(line) * (1.0 - f) + atLine(line + 1) * f);
    }
}

} // namespace

int WaveOffsets::sideFor(int width, int height)
{
    int side = 1;
    while (side < std::max(width, height))
        side *= 2;
    return side;
}

void WaveOffsets::load(const StackedTexture* const* waves, int count, int width, int height)
{
    const int side = sideFor(width, height);
    if (!name)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (side != this->side) {
        this->side = side;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, side, offsetRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        texels.assign(size_t(side) * offsetRows * 4, 0.0f);
    }
    Coordinates st;
    for (int u = 0; u < count; ++u) {
        const StackedTexture& wave = *waves[u];
        waveGridCoordinates(wave.waveT, wave.waveS, wave.phase, st.data());
        // Column c of row 0 carries t's offset alone, row m of column 0 s's alone.
        float* columns = &texels[size_t(u / 4) * 2 * side * 4 + u % 4];
        between(width, [&](int c) { return st[2 * c + 1]; }, columns);
        between(height, [&](int m) { return st[2 * m * (cells + 1)]; }, columns + side * 4);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, offsetRows, GL_RGBA, GL_FLOAT, texels.data());
}
