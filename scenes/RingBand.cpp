// The additive textured open cylinder around the z axis that the ring scenes build on.
#include "assets/DemoScene.h"
#include "render/AdditiveDraws.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <cmath>

namespace {

// Draws a cylinder without end caps as a ring of quads, adding its light to the frame.
// drawRingBand sets the blend and depth state, then either skips the geometry or walks the circle,
// taking each pair of corners from bandEdge. Both ways out leave blending and depth writes off, so
// a later pass that needs depth writes must turn them on again.
struct BandEdge {
    float s;     // texture s
    float x, y;  // position on the circle
};

BandEdge bandEdge(int k, int segments, double startAngle, double radius, double s0, double s1)
{
    const double angle = startAngle + 6.2832 * k / segments;
    // Weighted mean of s0 and s1: with 4 segments, s from 0 to 4 and k = 1, it is (3 * 0 + 1 * 4)
    // / 4 = 1.
    const double s = ((segments - k) * s0 + k * s1) / segments;
    return {float(s), float(radius * std::cos(angle)), float(radius * std::sin(angle))};
}

} // namespace

void drawRingBand(int segments, double startAngle, double alpha, double radius, double z0, double z1,
                             double s0, double s1, double t0, double t1, Texture* texture,
                             const FramePaths& paths)
{
    texture->bind();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, float(alpha));
    // Tested only after the state and colour are set, so a skipped band leaves the same ones
    // behind as a drawn band.
    if (skipsAdditive(paths, float(alpha), *texture)) {
        // The texture coordinate the band's last corner would have left current.
        if (segments > 0)
            glTexCoord2f(bandEdge(segments - 1, segments, startAngle, radius, s0, s1).s, float(t1));
        glDisable(GL_BLEND);
        return;
    }
    const float fz0 = float(z0), fz1 = float(z1), ft0 = float(t0), ft1 = float(t1);
    glBegin(GL_QUADS);
    BandEdge from = bandEdge(0, segments, startAngle, radius, s0, s1);
    for (int k = 0; k < segments; ++k) {
        const BandEdge to = bandEdge(k + 1, segments, startAngle, radius, s0, s1);
        glTexCoord2f(from.s, ft0);
        glVertex3f(from.x, from.y, fz0);
        glTexCoord2f(to.s, ft0);
        glVertex3f(to.x, to.y, fz0);
        glTexCoord2f(to.s, ft1);
        glVertex3f(to.x, to.y, fz1);
        glTexCoord2f(from.s, ft1);
        glVertex3f(from.x, from.y, fz1);
        // Reusing the edge gives neighbouring quads identical corners, so no cracks open between
        // them.
        from = to;
    }
    glEnd();
    glDisable(GL_BLEND);
}
