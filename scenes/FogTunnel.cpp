// The backdrop scene of every frame: a pulsing fog, two spinning rings of bars and
// a scrolling grid of radial bars, all in the reflective material.
#include "scenes/FogTunnel.h"

#include "assets/DemoScene.h"
#include "render/FramePaths.h"
#include "scenes/SceneBeat.h"
#include "scenes/ViewVolume.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <cmath>

namespace {

// Bars use the display list: the same primitives as the immediate-mode mesh, far cheaper.
void drawBar(scenes::MeshInstances& bars, float scale)
{
    glPushMatrix();
    glScalef(scale, scale, scale);
    // Stands the mesh's z axis along y. GL applies this turn before the scales issued earlier, so
    // the callers' scale factors act on the already turned bar.
    glRotatef(-90, 1, 0, 0);
    bars.draw();
    glPopMatrix();
}

// Calls each(i) for i from first to last, or from last to first.
template <class Each>
void inOrder(int first, int last, bool lastFirst, Each each)
{
    if (lastFirst)
        for (int i = last; i >= first; --i)
            each(i);
    else
        for (int i = first; i <= last; ++i)
            each(i);
}

void drawRingA(scenes::MeshInstances& bars, double b, bool lastFirst)
{
    glPushMatrix();
    // Travels from -2000 towards 2000 every 4 beats and then jumps back; beat 1 gives -1000.
    glTranslatef(0, 0, float(4000 * std::fmod(b / 4, 1.0) - 2000));
    glRotatef(float(-15.708 * b), 0, 0, 1);
    inOrder(0, 17, lastFirst, [&](int k) {
        glPushMatrix();
        glRotatef(float(20 * k), 0, 0, 1);
        glTranslatef(1800, 0, 0);
        // Every third of the 18 bars is stretched five times along the tunnel and halved in y.
        if (k % 3 == 0)
            glScalef(1, 0.5f, 5);
        glScalef(0.125f, 1.25f, 0.5f);
        drawBar(bars, 20);
        glPopMatrix();
    });
    glPopMatrix();
}

void drawRingB(scenes::MeshInstances& bars, double b, bool lastFirst)
{
    glPushMatrix();
    // Slides to and fro between -1800 and 1200, once in about 20 beats.
    glTranslatef(0, 0, float(1500 * std::sin(0.31416 * b) - 300));
    glRotatef(float(21.12726 * b), 0, 0, 1);
    inOrder(0, 15, lastFirst, [&](int k) {
        glPushMatrix();
        glRotatef(float(22.5 * k), 0, 0, 1);
        glTranslatef(1300, 0, 0);
        if (k % 4 == 0)
            glScalef(1, 0.5f, 15);
        glScalef(0.1f, 0.5f, 0.35f);
        drawBar(bars, 20);
        glPopMatrix();
    });
    glPopMatrix();
}

// Values that hold for the whole grid in one frame, worked out once by drawGrid and read by each
// row.
struct GridFrame {
    int modulus;     // Q: every Q-th bar is a long one
    int gapPeriod;   // G
    int gapPhase;    // H
    double swing;    // w, 0..1
};

// Draws row r as twelve bars 30 degrees apart. The index s picks the long bars: s0 moves the
// pattern on with each whole beat, and the factor r shifts it differently from row to row. With
// modulus 19, s0 = 20 and r = -1, bar 1 gives 19 and is long. In row 0 the bars all share one s,
// so they are long together or not at all.
void drawGridRow(scenes::MeshInstances& bars, const GridFrame& grid, int r, int s0, bool lastFirst)
{
    inOrder(0, 11, lastFirst, [&](int k) {
        const int s = s0 + k * r;
        glPushMatrix();
        glRotatef(float(30 * k), 0, 0, 1);
        glTranslatef(800, 0, 0);
        glPushMatrix();
        if (scenes::divisible(s, grid.modulus)) {
            glScalef(1, 1.5f, 10);
            glTranslatef(-100, 0, 0);
        } else {
            glRotatef(float(-45 * r * grid.swing), 0, 1, 0);
        }
        glScalef(0.5f, 0.5f, 0.5f);
        glScalef(0.025f, 1, 1);
        glTranslatef(-300, 0, 0);
        // Leaves moving gaps in the row. Only the draw is skipped, so the matrix pushes and pops
        // stay balanced.
        if (!scenes::divisible(k - grid.gapPhase + r, grid.gapPeriod))
            drawBar(bars, 13);
        glPopMatrix();
        glPopMatrix();
    });
}

void drawGrid(scenes::MeshInstances& bars, double b, int j, bool lastFirst)
{
    using namespace scenes;
    // The gap period climbs from 2 to 11 over 8 beats and so is never a zero divisor; beat 204
    // gives 2 + 5 = 7. The swing ramps from 0 towards 1 every 2 beats.
    const GridFrame grid{j + 12, 2 + truncInt(10 * std::fmod(b / 8, 1.0)), truncInt(-2 * b), std::fmod(b / 2, 1.0)};
    const int s0 = truncInt(b);
    // Integer division: j = 7 gives rows -7 to 1.
    inOrder(-j, truncInt(j / 4), lastFirst, [&](int r) {
        glPushMatrix();
        // The grid slides by one row spacing per beat and then jumps back, just as s0 steps on.
        glTranslatef(0, 0, float(450 * frac(b)));
        glTranslatef(0, 0, float(450 * r));
        drawGridRow(bars, grid, r, s0, lastFirst);
        glPopMatrix();
    });
}

} // namespace

void renderFogTunnel(DemoScene& scene, int ms, const FramePaths& paths)
{
    const float beat = beatOf(ms);
    const double b = beat;
    const scenes::FogTunnelFrame f = scenes::fogTunnelFrame(beat);
    glClearColor(f.fogColour[0], f.fogColour[1], f.fogColour[2], f.fogColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setLinearFog(f.fogColour, f.fogEnd);
    beginEnvMap(scene, ms);
    glPushMatrix();
    applyCameraPath(beat);
    glRotatef(float(11.25 * f.spin), 0, 0, 1);
    glScalef(0.1f, 0.1f, 0.1f);
    // Sent last first, each bar's triangles too, under GL_LEQUAL instead of GL_LESS: of
    // the fragments at a pixel's nearest depth the one sent first still wins (now the
    // last to pass), and the grid's rows, sent far to near, come near to far, so a
    // software renderer's depth test turns most hidden fragments away before they are
    // textured. The tunnel clears the depth to 1 and no bar comes near the far plane,
    // so no fragment ties with the clear, where the two tests would part.
    const bool lastFirst = paths.nearestFirst;
    if (lastFirst)
        glDepthFunc(GL_LEQUAL);
    {
        scenes::MeshInstances bars(nokatMesh, paths.cullInstances, paths.skipCovered, lastFirst);
        // Ring A, ring B, then the grid, or the other way round.
        inOrder(0, 2, lastFirst, [&](int part) {
            if (part == 0 && f.rings)
                drawRingA(bars, b, lastFirst);
            if (part == 1 && f.rings)
                drawRingB(bars, b, lastFirst);
            if (part == 2 && f.grid)
                drawGrid(bars, b, f.gridSize, lastFirst);
        });
    }
    if (lastFirst)
        glDepthFunc(GL_LESS);
    glPopMatrix();
    resetTextureUnits(scene);
}
