// The camera shared by the layered scenes, multiplied onto the modelview.
#include "scenes/CameraPath.h"

#include "assets/DemoScene.h"
#include "scenes/SceneBeat.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

// Multiplies onto the current modelview: callers own the matrix stack.
void applyCameraPath(float beat)
{
    const scenes::CameraView view = scenes::cameraViewAt(beat);
    gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.centre[0], view.centre[1], view.centre[2], 0, 1, 0);
    if (view.tilt)
        glRotatef(view.tiltAngle, view.tiltAxis[0], view.tiltAxis[1], view.tiltAxis[2]);
    if (view.roll)
        glRotatef(view.rollAngle, 0, 0, 1);
    if (view.pushBack)
        glTranslatef(0, 0, 200);
}
