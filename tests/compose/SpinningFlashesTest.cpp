// The turned quad of the flashes: upright, turned clockwise on screen, stretched, added.
#include "compose/SpinningFlashes.h"

#include "tests/compose/ComposeTestSupport.h"

#include <gtest/gtest.h>

TEST(SpinQuad, TurnsClockwiseOnScreenAndAdds)
{
    HeadlessGl& gl = sharedGl();
    TROX_REQUIRE_GL(gl);
    // The picture's upper half (texture rows t >= 0.5) red, the lower half blue.
    auto tex = makeTexture(64, 64, [](int, int y, uint8_t* p) {
        p[0] = y >= 32 ? 200 : 0;
        p[1] = 0;
        p[2] = y >= 32 ? 0 : 200;
    });
    struct Case {
        float angle;
        int redX, redY;  // a point that turns red (GL window coordinates, y up)
        int blueX, blueY;
    };
    const Case cases[] = {
        {0.0f, 128, 200, 128, 56},   // upright: red at the top
        {90.0f, 200, 128, 56, 128},  // a quarter turn clockwise: the top goes right
        {180.0f, 128, 56, 128, 200},
        {-90.0f, 56, 128, 200, 128},
    };
    for (const Case& c : cases) {
        clearWindow(0.0f, 0.0f, 0.0f);
        drawSpinQuad(1.0f, c.angle, 1.0f, 1.0f, 256, 256, *tex);
        EXPECT_EQ(gl.readPixels(c.redX, c.redY, 1, 1)[0], 200) << c.angle;
        EXPECT_EQ(gl.readPixels(c.blueX, c.blueY, 1, 1)[2], 200) << c.angle;
    }
    // Additive with alpha: half of the texel over grey 0.2.
    clearWindow(0.2f, 0.2f, 0.2f);
    drawSpinQuad(0.5f, 0.0f, 4.0f, 4.0f, 256, 256, *tex);
    EXPECT_NEAR(gl.readPixels(128, 250, 1, 1)[0], 51 + 100, 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}
