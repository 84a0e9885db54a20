// Five twisting stacks of darkening tiles that scroll toward the viewer.
#include "scenes/TileRings.h"

#include "assets/DemoScene.h"
#include "render/FramePaths.h"
#include "scenes/SceneBeat.h"
#include "scenes/ViewVolume.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <cmath>

namespace {

// Draws five stacks of sixty square tiles that darken what is already in the frame.
// renderTileRings derives the time, scroll and tile window from the beat, applies the camera and a
// common sway, and hands the shared values to drawStack in a Stack. drawStack places and turns one
// stack, then drawStackTile places each tile and tests it against the view volume. Matrices are
// pushed and popped at each level, but the blend, depth and cull state set by tileQuad stays in
// force afterwards.
struct Stack {
    int i;     // -2 .. 2; odd ones twist the other way
    float T;   // beat / 16
    float U;   // scroll
    scenes::TileRange range;
    Texture* texture;
    float shade;
    const scenes::ViewVolume* volume;
    bool culling;
};

// The tile's quad spans -1..1 in x and z of its plane.
constexpr scenes::BoundingSphere tileBounds{{0, 0, 0}, 1.4142136};

// The tile's state is set even when its quad is skipped, for the tiles after it.
void tileQuad(float shade, Texture* texture, bool visible)
{
    texture->bind();
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    // Multiplies the frame by one minus the source colour: a source of 0.25 over 0.8 leaves 0.6.
    // The order of overlapping tiles therefore does not matter.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor4f(shade, shade, shade, shade);
    if (!visible) {
        // What the last corner leaves current.
        glTexCoord2f(0, 1);
        glNormal3f(0, 1, 0);
        return;
    }
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glNormal3f(0, 1, 0);
    glVertex3f(1, 0, 1);
    glTexCoord2f(1, 0);
    glNormal3f(0, 1, 0);
    glVertex3f(1, 0, -1);
    glTexCoord2f(0, 0);
    glNormal3f(0, 1, 0);
    glVertex3f(-1, 0, -1);
    glTexCoord2f(0, 1);
    glNormal3f(0, 1, 0);
    glVertex3f(-1, 0, 1);
    glEnd();
}

void drawStackTile(const Stack& stack, int m)
{
    const double T = stack.T;
    glPushMatrix();
    glTranslatef(0, 0, float(2 * m - double(stack.U)));
    if (stack.i % 2 == 0)
        glRotatef(float(45 * T + 4.5 * m + 180 * 3.1416 * T), 0, 0, 1);
    else
        glRotatef(float(4.5 * m - 45 * T - 180 * 3.1416 * T), 0, 0, 1);
    if (scenes::divisible(m, 3))
        glRotatef(float(-180 * T), 0, 0, 1);
    glRotatef(float(90 * m), 0, 0, 1);
    glPushMatrix();
    // The quad lies in its own xz plane; this turn stands it across the stack's axis.
    glRotatef(90, 1, 0, 0);
    glScalef(10, 10, 10);
    // The test reads the modelview from the GL, so it must come after the tile's last rotation and
    // scale.
    tileQuad(stack.shade, stack.texture, !stack.culling || !stack.volume->excludes(tileBounds));
    glPopMatrix();
    glPopMatrix();
}

void drawStack(const Stack& stack, int r)
{
    const double T = stack.T;
    const int i = stack.i;
    // From r = 0 to 4, p runs -90 to 90, twistOffset -58 to 58 and k -13 to 7.
    const int p = -90 + 45 * r, twistOffset = -58 + 29 * r, k = -13 + 5 * r;
    glPushMatrix();
    glTranslatef(0, 0, float(10 * std::sin(i + 3.1416 * T)));
    const double w = 90 * T + twistOffset - 30 * std::sin(0.07 * (i + 1) * T);
    glRotatef(float(i % 2 == 0 ? 0.6 * w : -0.6 * w), 0, 0, 1);
    glRotatef(float(p), 0, 0, 1);
    const double o = 5 * std::sin(3.927 * T);
    const double n = 10 * std::cos(3.1416 * T);
    glTranslatef(float(-(26 * std::sin(i) + n)), float(26 * std::cos(i) - o), float(k));
    // The scroll is applied here and in renderTileRings, so a tile sits near 2 * (m - U). At beat
    // 16, U is -144 and m runs -174 to -115; tile -144 lands at 0. As U falls, tiles move toward
    // +z and new ones enter at the far end.
    for (int m = stack.range.first; m < stack.range.end; ++m)
        drawStackTile(stack, m);
    glPopMatrix();
}

} // namespace

void drawTileQuad(float shade, Texture* texture)
{
    tileQuad(shade, texture, true);
}

void renderTileRings(DemoScene& scene, float beat, float shade, const FramePaths& paths)
{
    const float T = scenes::tileTime(beat);
    const float U = scenes::tileScroll(beat);
    const scenes::TileRange range = scenes::tileRange(beat);
    applyCameraPath(beat);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(float(2 * std::cos(3.76992 * T)), float(2 * std::sin(3.76992 * T)), float(6 * std::sin(3.1416 * T) - 16));
    glScalef(5, 5, 10);
    glTranslatef(0, 0, -U);
    // The projection is the one the scenes before left.
    const scenes::ViewVolume volume = scenes::ViewVolume::current();
    // One volume serves all stacks because drawing them changes only the modelview, not the
    // projection it holds.
    for (int r = 0; r < 5; ++r)
        drawStack(Stack{r - 2, T, U, range, &scene.texture(TextureSlot::cloudPicture), shade, &volume, paths.cullInstances}, r);
    glPopMatrix();
}
