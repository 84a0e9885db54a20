// Fixed-function set-up shared by the 3D scenes: fog, projection, texture-unit reset.
#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

// Leaves fog on: later layers of the frame rely on it.
void setLinearFog(const float* colour, float fogEnd)
{
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, 1.0f);
    // An end equal to the start divides by zero; Mesa then fogs everything nearer
    // than the start, blackening the frame's 2D copies. The next float up gives the
    // formula's own limit: nearer than 1 clear, farther fully fogged.
    glFogf(GL_FOG_END, fogEnd == 1.0f ? std::nextafter(1.0f, 2.0f) : fogEnd);
    glEnable(GL_FOG);
}

// The aspect is the frame's (the window's, or 4:3 when scaled), not the viewport's: the
// pass is stretched onto the band later.
void setPerspective(const DemoScene& scene, float fovDegrees, float nearPlane, float farPlane)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovDegrees, scene.layout().aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Texture environments are left as they are: unit 0 stays in replace mode on purpose.
void resetTextureUnits(const DemoScene& scene)
{
    scene.window->glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    scene.window->glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
