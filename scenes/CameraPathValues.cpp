// Which camera set-up a beat picks, and the view values of each set-up.
#include "scenes/CameraPath.h"

#include "scenes/SceneBeat.h"

#include <cmath>

namespace scenes {

// Works out the shared camera for a beat without touching GL. cameraSetupAt sorts the beat into a
// set-up by section of the show, and cameraViewAt fills in the eye, the centre and the optional
// rotations for that set-up. No state is kept between calls, so beats can be asked for in any
// order.
CameraSetup cameraSetupAt(float beat)
{
    const double b = beat;
    if (b < 32)
        return CameraSetup::swing;
    if (b < 160 || within(b, 336, 400))
        return CameraSetup::fixed;
    if (b < 192 || within(b, 320, 336))
        return CameraSetup::wideOrbit;
    // Reached between beats 192 and 320 and from 400 on, where the choice changes every 4 beats in
    // a cycle of 16. Beat 200 gives 50 % 4 = 2, and 200 / 8 = 25 is not a multiple of 3, so it
    // swings; beat 216 gives 27 and adds the roll.
    switch (truncInt(b / 4) % 4) {
    case 0:
        return CameraSetup::wideOrbit;
    case 1:
        return b >= 400 ? CameraSetup::closeOrbit : CameraSetup::fixed;
    case 2:
        return divisible(truncInt(b / 8), 3) ? CameraSetup::swingRoll : CameraSetup::swing;
    default:
        return CameraSetup::nearOrbit;
    }
}

const char* cameraSetupName(CameraSetup setup)
{
    switch (setup) {
    case CameraSetup::swing:
        return "swing";
    case CameraSetup::swingRoll:
        return "swing-roll";
    case CameraSetup::fixed:
        return "fixed";
    case CameraSetup::wideOrbit:
        return "wide-orbit";
    case CameraSetup::nearOrbit:
        return "near-orbit";
    case CameraSetup::closeOrbit:
        return "close-orbit";
    }
    return "fixed";
}

const char* cameraSetupName(float beat)
{
    return cameraSetupName(cameraSetupAt(beat));
}

namespace {

void setVec(double* v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void lookAtCentre(CameraView& view)
{
    setVec(view.centre, 0, 0, -150);
}

} // namespace

CameraView cameraViewAt(float beat)
{
    const double b = beat;
    const double theta = 0.3927 * b; // a full turn about every 16 beats
    const double phi = 0.502656 * b; // a full turn about every 12.5 beats
    // Zeroed, so the flags and axis components that a case does not set stay false and 0.
    CameraView view{};
    switch (cameraSetupAt(beat)) {
    case CameraSetup::swingRoll:
        view.roll = true;
        view.rollAngle = float(-22.5 * b);
        // swingRoll is the swing view with a roll added, so it must run on into the next case.
        [[fallthrough]];
    case CameraSetup::swing:
        setVec(view.eye, -110 * std::sin(theta), -10 * std::cos(theta), 140 + 10 * std::cos(theta));
        setVec(view.centre, 0, -30 * std::sin(theta), -40);
        view.tilt = true;
        // Stays within 2.5 degrees of -90, a quarter turn about the x axis.
        view.tiltAngle = float(2.5 * std::cos(theta) - 90);
        view.tiltAxis[0] = 1;
        view.pushBack = true;
        break;
    case CameraSetup::fixed:
        setVec(view.eye, 0, 0, 50);
        lookAtCentre(view);
        break;
    case CameraSetup::wideOrbit:
        setVec(view.eye, -110 * std::sin(phi), -110 * std::cos(phi), 50);
        lookAtCentre(view);
        view.tilt = true;
        view.tiltAngle = float(2.5 * std::cos(theta));
        view.tiltAxis[0] = 1;
        view.tiltAxis[2] = 0.25f;
        break;
    case CameraSetup::nearOrbit:
        setVec(view.eye, -30 * std::sin(theta), -30 * std::cos(theta), 50);
        lookAtCentre(view);
        break;
    case CameraSetup::closeOrbit:
        // The same radius as nearOrbit, but starting on the opposite side and driven by the faster
        // angle.
        setVec(view.eye, 30 * std::sin(phi), 30 * std::cos(phi), 50);
        lookAtCentre(view);
        break;
    }
    return view;
}

} // namespace scenes
