// Which camera set-up the shared camera path picks, and the views it builds.
#include "scenes/CameraPath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Pairs a beat with the name cameraSetupName must return for it. The name is a C string, so the
// test wraps the result in std::string to compare text rather than addresses.
struct SetupCase {
    float beat;
    const char* name;
};

TEST(CameraPath, PicksTheSetUpOfTheBeat)
{
    // Rows such as 31.99 and 32 or 159.99 and 160 sit on both sides of a change, which pins the
    // new set-up to the exact beat where it begins.
    const SetupCase cases[] = {
        {-1.0f, "swing"},      {-0.5f, "swing"},       {24.0f, "swing"}, // 24: n = 2 and 3 | 3, still no roll
        {31.99f, "swing"},     {32.0f, "fixed"},       {159.99f, "fixed"},
        {160.0f, "wide-orbit"}, {191.99f, "wide-orbit"}, {192.0f, "wide-orbit"},
        {196.0f, "fixed"},     {200.0f, "swing"},      {204.0f, "near-orbit"},
        {208.0f, "wide-orbit"}, {216.0f, "swing-roll"}, {228.0f, "fixed"},
        {319.99f, "near-orbit"}, {320.0f, "wide-orbit"}, {335.99f, "wide-orbit"},
        {336.0f, "fixed"},     {399.99f, "fixed"},     {400.0f, "wide-orbit"},
        {404.0f, "close-orbit"}, {408.0f, "swing-roll"}, {412.0f, "near-orbit"},
        {424.0f, "swing"},     {600.0f, "swing-roll"}, {608.0f, "wide-orbit"},
    };
    for (const SetupCase& c : cases)
        EXPECT_EQ(std::string(scenes::cameraSetupName(c.beat)), c.name) << "beat " << c.beat;
}

TEST(CameraPath, SwingRollsByMinusTwentyTwoAndAHalfDegreesPerBeat)
{
    // The table above has 216 as swing-roll and both 200 and 24 as plain swing. The expected angle
    // is -22.5 * 216 = -4860 degrees, so it must not be wrapped into one turn.
    const scenes::CameraView roll = scenes::cameraViewAt(216.0f);
    EXPECT_TRUE(roll.roll);
    EXPECT_FLOAT_EQ(roll.rollAngle, -22.5f * 216);
    EXPECT_TRUE(roll.pushBack);
    EXPECT_FALSE(scenes::cameraViewAt(200.0f).roll);
    EXPECT_FALSE(scenes::cameraViewAt(24.0f).roll);
}

TEST(CameraPath, OrbitsCircleTheAxisAndLookDownIt)
{
    // One beat is taken from each of the wide, near and close orbits.
    for (float beat : {170.0f, 204.5f, 405.0f}) {
        const scenes::CameraView v = scenes::cameraViewAt(beat);
        EXPECT_DOUBLE_EQ(v.eye[2], 50) << beat;
        EXPECT_DOUBLE_EQ(v.centre[2], -150) << beat;
        EXPECT_FALSE(v.pushBack) << beat;
    }
    const scenes::CameraView wide = scenes::cameraViewAt(170.0f);
    // Leaving z out gives the distance from the z axis, which must hold wherever on the circle the
    // eye is.
    EXPECT_NEAR(std::hypot(wide.eye[0], wide.eye[1]), 110, 1e-9);
    const scenes::CameraView close = scenes::cameraViewAt(405.0f);
    EXPECT_NEAR(std::hypot(close.eye[0], close.eye[1]), 30, 1e-9);
}

} // namespace
