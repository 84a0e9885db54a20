// Grid distortions. The 1024 quads of a grid go out as one vertex-array draw: the
// same vertices in the same order as a glBegin/glEnd pair, at a fraction of the
// per-vertex call cost on software GL.
#include "compose/GridDistortions.h"

#include "assets/Texture.h"
#include "render/AdditiveDraws.h"

#include <array>
#include <cmath>

namespace {

constexpr int cells = waveGridCells;
constexpr int gridVertices = cells * cells * 4;

struct Grid {
    std::array<float, gridVertices * 2> xy;
    std::array<float, gridVertices * 2> st;
};

void drawGrid(const Grid& grid)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, grid.xy.data());
    glTexCoordPointer(2, GL_FLOAT, 0, grid.st.data());
    glDrawArrays(GL_QUADS, 0, gridVertices);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void put(Grid& grid, int& v, float x, float y, float s, float t)
{
    grid.xy[2 * v] = x;
    grid.xy[2 * v + 1] = y;
    grid.st[2 * v] = s;
    grid.st[2 * v + 1] = t;
    ++v;
}

// Fixed 640x480 coordinates whatever the window size; each tile samples its own
// piece of the band copy, which spans s to bandS and t to bandT, upside down.
Grid makeMirrorGrid(double bandS, double bandT)
{
    Grid grid{};
    int v = 0;
    for (int j = 0; j < cells; ++j) {
        const float y0 = float(104.0 + 8.5 * j), y1 = float(104.0 + 8.5 * (j + 1));
        const float tA = float(bandT * (31 - j) / 32.0), tB = float(bandT * (32 - j) / 32.0);
        for (int c = 0; c < cells; ++c) {
            const float x0 = float(20 * c), x1 = float(20 * (c + 1));
            const float s0 = float(bandS * c / 32.0), s1 = float(bandS * (c + 1) / 32.0);
            put(grid, v, x0, y0, s0, tA);
            put(grid, v, x1, y0, s1, tA);
            put(grid, v, x1, y1, s1, tB);
            put(grid, v, x0, y1, s0, tB);
        }
    }
    return grid;
}

// Made again only when the copy's place in its target changes, which is never within a show.
const Grid& mirrorGrid(float bandS, float bandT)
{
    static Grid grid;
    static float madeS = -1.0f, madeT = -1.0f;
    if (bandS != madeS || bandT != madeT) {
        grid = makeMirrorGrid(bandS, bandT);
        madeS = bandS;
        madeT = bandT;
    }
    return grid;
}

void fillWaveGrid(Grid& grid, float waveT, float waveS, float phase, int width, int height)
{
    std::array<float, waveGridVertices * 2> xy, st;
    waveGridPositions(width, height, xy.data());
    waveGridCoordinates(waveT, waveS, phase, st.data());
    int v = 0;
    auto corner = [&](int c, int m) {
        const int at = 2 * (m * (cells + 1) + c);
        put(grid, v, xy[at], xy[at + 1], st[at], st[at + 1]);
    };
    for (int m = cells; m >= 1; --m)
        for (int c = 0; c < cells; ++c) {
            corner(c, m);
            corner(c + 1, m);
            corner(c + 1, m - 1);
            corner(c, m - 1);
        }
}

} // namespace

void waveGridPositions(int width, int height, float* xy)
{
    for (int m = 0; m <= cells; ++m)
        for (int c = 0; c <= cells; ++c, xy += 2) {
            xy[0] = float(double(c * width) / cells);
            xy[1] = float(double((cells - m) * height) / cells);
        }
}

void waveGridCoordinates(float waveT, float waveS, float phase, float* st)
{
    for (int m = 0; m <= cells; ++m) {
        const double sOffset = 0.02 * waveS * std::sin(1.7 * m + phase);
        for (int c = 0; c <= cells; ++c, st += 2) {
            st[0] = float(double(c) / cells + sOffset);
            st[1] = float(double(m) / cells + 0.02 * waveT * std::sin(1.1 * c + phase));
        }
    }
}

void drawMirrorTiles(const FrameGeometry& frame, Texture& texture)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, frame.mirrorOrthoWidth, frame.mirrorOrthoBottom, frame.mirrorOrthoTop, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    texture.bind();
    drawGrid(mirrorGrid(frame.bandS, frame.bandT));
    glDepthFunc(GL_LESS);
}

void drawMirrorTiles(int width, int height, Texture& texture)
{
    drawMirrorTiles(fixedFrameGeometry(width, height), texture);
}

void overlayWave(float alpha, float waveT, float waveS, float phase, int width, int height, Texture& texture,
                 const BandDraw& band)
{
    static Grid grid; // refilled each call; kept to avoid a per-frame allocation
    beginLetterbox(width, height, band.frame);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    texture.bind();
    if (skipsAdditive(band.paths, alpha, texture))
        return;
    fillWaveGrid(grid, waveT, waveS, phase, width, height);
    PlainAdditiveBlend blend(band.paths, alpha, texture);
    drawGrid(grid);
}
