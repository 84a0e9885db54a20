// The two-unit reflective material: a projected base texture plus a sphere map.
#include "scenes/EnvMap.h"

#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "scenes/SceneBeat.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Sets up a reflective look on two texture units: unit 0 projects a base picture onto the
// geometry, and unit 1 combines a view-dependent sphere map with it. The three public entry points
// differ in field of view and textures and share beginEnvMapWith, which resets the matrices, sets
// up unit 0 completely, then unit 1. The result stays in GL state after the call, so the caller
// places its camera and draws next, then ends with resetTextureUnits.
void objectLinearGeneration()
{
    static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_GEN_Q);
    for (GLenum coord : coords)
        glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    // Identity planes pass the vertex through as (s, t, r, q) = (x, y, z, w), leaving all
    // projection to the texture matrix.
    for (int i = 0; i < 4; ++i)
        glTexGenfv(coords[i], GL_OBJECT_PLANE, planes[i]);
}

// bias x P x M: object coordinates projected as if they were eye coordinates.
void loadProjectiveTextureMatrix()
{
    GLdouble modelview[16];
    GLdouble projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Maps the clip range -1..1 to the texture range 0..1 after the divide by q: -1 gives 0, 0
    // gives 0.5, 1 gives 1.
    glTranslatef(0.5f, 0.5f, 0);
    glScalef(0.5f, 0.5f, 1);
    glMultMatrixd(projection);
    glMultMatrixd(modelview);
    glMatrixMode(GL_MODELVIEW);
}

void sphereMapGeneration()
{
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GLfloat(GL_SPHERE_MAP));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GLfloat(GL_SPHERE_MAP));
}

// Per channel: base + environment - 0.5, clamped.
void signedAddCombiner()
{
    static const GLfloat white[4] = {1, 1, 1, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_COMBINE_EXT));
    // An environment value of 0.5 leaves the base as it is; 0.6 + 0.7 - 0.5 gives 0.8.
    glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GLfloat(GL_ADD_SIGNED_EXT));
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GLfloat(GL_TEXTURE));
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GLfloat(GL_SRC_COLOR));
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GLfloat(GL_PREVIOUS_EXT));
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_EXT, GLfloat(GL_SRC_COLOR));
}

// Shared by the three material variants; leaves unit 1 active.
void beginEnvMapWith(DemoScene& scene, float fovDegrees, Texture* base, Texture* environment)
{
    static const GLfloat white[4] = {1, 1, 1, 1};
    setPerspective(scene, fovDegrees, 0.1f, 10000.0f);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    scene.window->glActiveTextureARB(GL_TEXTURE0_ARB);
    base->bind();
    objectLinearGeneration();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    // The texture matrix belongs to the active unit, so this must run before the switch to unit 1.
    // setPerspective left the modelview at identity, so a camera applied later does not alter the
    // projection.
    loadProjectiveTextureMatrix();
    scene.window->glActiveTextureARB(GL_TEXTURE1_ARB);
    environment->bind();
    sphereMapGeneration();
    signedAddCombiner();
}

} // namespace

void beginEnvMap(DemoScene& scene, int ms)
{
    beginEnvMapWith(scene, scenes::envMapFieldOfView(ms), &scene.texture(TextureSlot::envBase), &scene.texture(TextureSlot::envReflection));
}

void beginEnvMapAlt(DemoScene& scene, int ms)
{
    beginEnvMapWith(scene, scenes::envMapFieldOfView(ms), &scene.texture(TextureSlot::cloudPicture), &scene.texture(TextureSlot::ringReflection));
}

void beginEnvMapFixed(DemoScene& scene, int)
{
    beginEnvMapWith(scene, 25.0f, &scene.texture(TextureSlot::envBase), &scene.texture(TextureSlot::envReflection));
}
