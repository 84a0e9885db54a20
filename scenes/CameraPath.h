// The shared camera: which of the five set-ups a beat picks, and its view values.
#pragma once

namespace scenes {

enum class CameraSetup { swing, swingRoll, fixed, wideOrbit, nearOrbit, closeOrbit };

CameraSetup cameraSetupAt(float beat);
const char* cameraSetupName(CameraSetup setup);
// "swing", "swing-roll", "fixed", "wide-orbit", "near-orbit" or "close-orbit".
const char* cameraSetupName(float beat);

// What applyCameraPath sends for one beat: gluLookAt, then optional rotations.
struct CameraView {
    double eye[3];
    double centre[3];
    bool tilt;            // glRotatef(tiltAngle, tiltAxis) after the look-at
    float tiltAngle;      // degrees
    float tiltAxis[3];
    bool roll;            // glRotatef(rollAngle, 0, 0, 1)
    float rollAngle;      // degrees
    bool pushBack;        // glTranslatef(0, 0, 200)
};

CameraView cameraViewAt(float beat);

} // namespace scenes
