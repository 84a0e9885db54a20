// About a hundred copies of one mesh, each scaled by a power of two of its index,
// so the swarm zooms out endlessly.
#include "scenes/ZoomSwarm.h"

#include "assets/DemoScene.h"
#include "render/FramePaths.h"
#include "scenes/SceneBeat.h"
#include "scenes/ViewVolume.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {

// Additive flat orange; a directional light (w = 0).
void beginLitLook()
{
    static const GLfloat ambient[4] = {0, 0, 0, 1};
    static const GLfloat diffuse[4] = {0.9f, 0.4f, 0.2f, 1};
    static const GLfloat position[4] = {10000, 100000, 5000, 0};
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // GL transforms a light position by the modelview current at this call, so it is set before
    // the swarm's own translation and turns, and the light does not turn with them.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

struct SwarmFrame {
    int ms;
    double rollX;  // degrees, the copies' common tilt
    double scaleY; // the copies' common stretch
    scenes::SwarmCopyScale scale;
};

void drawCopy(const SwarmFrame& frame, scenes::MeshInstances& copies, int n)
{
    glPushMatrix();
    // Each copy is twice the size of the one ten before it. Together with the swarm's scale s,
    // copy n comes out at 2^(0.1 (n - x)): at ms = 3075, x is 20.5 and copies 10 to 109 run from
    // about 0.48 to 461.
    const double g = std::pow(2.0, 0.1 * n);
    glScaled(g, g, g);
    // Turns and offsets here depend on n alone, so a copy keeps its place in the swarm while the
    // window of indices moves on.
    glRotatef(float(121.6 * n), 1, 0, 0);
    glRotatef(float(37 * n), 0, 1, 0);
    glRotatef(float(263 * n), 0, 0, 1);
    glScalef(0.06f, 0.06f, 0.06f);
    glTranslatef(float(50 * std::sin(2.7 * n)), float(50 * std::sin(3.1 * n)), float(550 * std::sin(1.3 * n)));
    glRotatef(float(frame.rollX), 1, 0, 0);
    glScalef(1, float(frame.scaleY), 1);
    const double d = (std::sin(1.734 * n) + 1) / 2;
    // The 25th power leaves nearly all the spin to copies whose d is close to 1: d = 0.9 gives
    // about 7% of the full 100 degrees a second.
    glRotatef(float(-0.1 * frame.ms * std::pow(d, 25)), 0, 0, 1);
    glPushMatrix();
    glRotatef(90, 0, -1, 0);
    if (frame.scale.enlarged)
        glScalef(1.5f, 1.5f, 1.5f);
    // This multiplies the enlargement, so the size does not jump at beat 190; at 191, shrink is
    // 0.125 and the two make 0.1875.
    if (frame.scale.shrinking)
        glScalef(frame.scale.shrink, frame.scale.shrink, frame.scale.shrink);
    copies.draw();
    glPopMatrix();
    glPopMatrix();
}

} // namespace

void renderZoomSwarm(DemoScene& scene, int ms, float beat, const FramePaths& paths)
{
    using namespace scenes;
    const double b = beat;
    setPerspective(scene, 140, 5, 2000);
    glClearColor(0, 0, 0, 0);
    const SwarmLook look = swarmLook(b);
    if (look == SwarmLook::lit)
        beginLitLook();
    else if (look == SwarmLook::envMapAlt)
        beginEnvMapAlt(scene, ms);
    else
        beginEnvMap(scene, ms);
    glTranslatef(0, 0, -1000);
    const double e = 0.5 - 0.5 * std::sin(0.0002 * ms);
    const double a = 300 * std::pow(e, 5);
    glRotatef(float(a), 1, 0, 0);
    glRotatef(float(0.825 * a), 0, 1, 0);
    const double h = (std::sin(0.000111 * ms) + 1) / 2;
    const double c = (std::cos(0.000345 * ms) + 1) / 2;
    const SwarmFrame frame{ms, 300 * std::pow(h, 25), 500 * std::pow(c, 25) + 11, swarmCopyScale(b)};
    const double x = ms * 0.006666666666666667;
    // Halves every 1500 ms, the time in which the copy window moves on by ten indices.
    const double s = 1 / std::pow(2.0, 0.1 * x);
    glScaled(s, s, s);
    const SwarmWindow window = swarmCopyWindow(ms);
    {
        // Made after setPerspective, because the culling volume is taken from the projection
        // current at construction.
        MeshInstances copies(nokatMesh, paths.cullInstances);
        for (int n = window.first; n < window.end; ++n)
            drawCopy(frame, copies, n);
    }
    if (look == SwarmLook::lit) {
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
    } else {
        resetTextureUnits(scene);
    }
}
