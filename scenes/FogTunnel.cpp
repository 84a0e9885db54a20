// The backdrop scene of every frame: a pulsing fog, two spinning rings of bars and
// a scrolling grid of radial bars, all in the reflective material.
#include "scenes/FogTunnel.h"

#include "assets/DemoScene.h"
#include "scenes/SceneBeat.h"

#include <GL/gl.h>
#include <cmath>

namespace scenes {
namespace {

double square(double v)
{
    return v * v;
}

double cube(double v)
{
    return v * v * v;
}

double tintAt(double b)
{
    if (b < 32)
        return -1;
    const bool flash = inRange(b, 32, 33) || inRange(b, 160, 161) || inRange(b, 192, 193) ||
                       inRange(b, 336, 337) || inRange(b, 400, 401);
    return flash ? cube(1 - frac(b)) : -0.09375 * frac(b);
}

double baseBrightness(double b)
{
    if (inRange(b, 32, 160))
        return square((b - 32) / 128);
    if (inRange(b, 160, 192))
        return 1 - 1.2 * square((b - 160) / 32);
    if (inRange(b, 320, 336))
        return cube(1 - (b - 320) / 16);
    if (inRange(b, 336, 396))
        return square((b - 336) * 0.016666668);
    if (inRange(b, 396, 398))
        return cube(1 - (b - 396) / 2);
    if (inRange(b, 398, 400))
        return 0;
    return 1;
}

double brightnessAt(double b)
{
    double o = baseBrightness(b);
    if (inRange(b, 160, 320))
        o *= square((b - 160) * 0.00625) + 1;
    if (inRange(b, 400, 558))
        o *= square((b - 400) * 0.006329114) + 1;
    return o < 0 ? 0 : o;
}

double fogEndAt(double b)
{
    if (inRange(b, 32, 38))
        return 250 * (b - 32) * 0.16666667;
    if (inRange(b, 154, 160))
        return 250 * (1 - (b - 154) * 0.16666667);
    if (inRange(b, 396, 398))
        return 250 * (1 - (b - 396) / 2);
    if (inRange(b, 398, 400))
        return 1;
    return 250;
}

int gridSizeAt(double b)
{
    if (b < 32)
        return 0;
    if (inRange(b, 32, 39))
        return truncInt(b - 32);
    if (inRange(b, 153, 160))
        return 7 - truncInt(b - 153);
    if (inRange(b, 396, 398))
        return 7 - truncInt(3.5 * (b - 396));
    if (inRange(b, 398, 400))
        return 0;
    return 7;
}

} // namespace

FogTunnelFrame fogTunnelFrame(float beat)
{
    const double b = beat;
    FogTunnelFrame f{};
    f.tint = tintAt(b);
    f.brightness = brightnessAt(b);
    f.fogColour[0] = float(f.brightness * (f.tint + 0.0765));
    f.fogColour[1] = float(f.brightness * (f.tint + 0.05475));
    f.fogColour[2] = float(f.brightness * (f.tint + 0.03675));
    f.fogColour[3] = 0;
    f.fogEnd = float(fogEndAt(b));
    const bool forward = divisible(truncInt(b / 8), 2) && ((b >= 160 && b <= 336) || b >= 400);
    f.spin = forward ? b : -b;
    f.drawsAnything = b >= 32;
    f.rings = f.drawsAnything && (inRange(b, 160, 336) || b >= 400);
    f.gridSize = gridSizeAt(b);
    f.grid = f.drawsAnything && !inRange(b, 160, 192) && f.gridSize != 0;
    return f;
}

} // namespace scenes

namespace {

// Bars use the display list: the same primitives as the immediate-mode mesh, far cheaper.
void drawBar(float scale)
{
    glPushMatrix();
    glScalef(scale, scale, scale);
    glRotatef(-90, 1, 0, 0);
    nokatMesh.drawList();
    glPopMatrix();
}

void drawRingA(double b)
{
    glPushMatrix();
    glTranslatef(0, 0, float(4000 * std::fmod(b / 4, 1.0) - 2000));
    glRotatef(float(-15.708 * b), 0, 0, 1);
    for (int k = 0; k < 18; ++k) {
        glPushMatrix();
        glRotatef(float(20 * k), 0, 0, 1);
        glTranslatef(1800, 0, 0);
        if (k % 3 == 0)
            glScalef(1, 0.5f, 5);
        glScalef(0.125f, 1.25f, 0.5f);
        drawBar(20);
        glPopMatrix();
    }
    glPopMatrix();
}

void drawRingB(double b)
{
    glPushMatrix();
    glTranslatef(0, 0, float(1500 * std::sin(0.31416 * b) - 300));
    glRotatef(float(21.12726 * b), 0, 0, 1);
    for (int k = 0; k < 16; ++k) {
        glPushMatrix();
        glRotatef(float(22.5 * k), 0, 0, 1);
        glTranslatef(1300, 0, 0);
        if (k % 4 == 0)
            glScalef(1, 0.5f, 15);
        glScalef(0.1f, 0.5f, 0.35f);
        drawBar(20);
        glPopMatrix();
    }
    glPopMatrix();
}

struct GridFrame {
    int modulus;     // Q: every Q-th bar is a long one
    int gapPeriod;   // G
    int gapPhase;    // H
    double swing;    // w, 0..1
};

void drawGridRow(const GridFrame& grid, int r, int s)
{
    for (int k = 0; k < 12; ++k, s += r) {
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
        if (!scenes::divisible(k - grid.gapPhase + r, grid.gapPeriod))
            drawBar(13);
        glPopMatrix();
        glPopMatrix();
    }
}

void drawGrid(double b, int j)
{
    using namespace scenes;
    const GridFrame grid{j + 12, 2 + truncInt(10 * std::fmod(b / 8, 1.0)), truncInt(-2 * b), std::fmod(b / 2, 1.0)};
    const int s0 = truncInt(b);
    for (int r = -j; r <= truncInt(j / 4); ++r) {
        glPushMatrix();
        glTranslatef(0, 0, float(450 * frac(b)));
        glTranslatef(0, 0, float(450 * r));
        drawGridRow(grid, r, s0);
        glPopMatrix();
    }
}

} // namespace

void DemoScene::renderFogTunnel(int ms)
{
    const float beat = scenes::beatOf(ms);
    const double b = beat;
    const scenes::FogTunnelFrame f = scenes::fogTunnelFrame(beat);
    glClearColor(f.fogColour[0], f.fogColour[1], f.fogColour[2], f.fogColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setLinearFog(f.fogColour, f.fogEnd);
    beginEnvMap(ms);
    glPushMatrix();
    applyCameraPath(beat);
    glRotatef(float(11.25 * f.spin), 0, 0, 1);
    glScalef(0.1f, 0.1f, 0.1f);
    if (f.rings) {
        drawRingA(b);
        drawRingB(b);
    }
    if (f.grid)
        drawGrid(b, f.gridSize);
    glPopMatrix();
    resetTextureUnits();
}
