// One reflective mesh on dark grey through a narrow lens, tumbling every two beats.
#include "scenes/SpinningMesh.h"

#include "assets/DemoScene.h"
#include "scenes/SceneBeat.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

void renderSpinningMesh(DemoScene& scene, int ms)
{
    const scenes::SpinningMeshPose pose = scenes::spinningMeshPose(beatOf(ms));
    glClearColor(0.025f, 0.025f, 0.025f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beginEnvMapFixed(scene, ms);
    glPushMatrix();
    gluLookAt(0, 0, 15, 0, 0, -150, 0, 1, 0);
    glPushMatrix();
    glTranslatef(0, -35, -200);
    glPushMatrix();
    glRotatef(float(pose.spin), 0.2f, 1, 0.01f);
    glPushMatrix();
    glRotatef(float(pose.tiltZ), 0, 0, 1);
    glRotatef(float(pose.tiltY), 0, 1, 0);
    glRotatef(float(pose.tiltX), 1, 0, 0);
    glRotatef(-180, 1, 0.25f, 0);
    // The display list holds exactly the immediate-mode triangles.
    petoMesh.drawList();
    glPopMatrix();
    glPopMatrix();
    glPopMatrix();
    glPopMatrix();
    resetTextureUnits(scene);
}
