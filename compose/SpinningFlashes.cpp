// Spinning flashes of the fire picture on the rhythm tables.
#include "compose/SpinningFlashes.h"

#include "assets/DemoScene.h"
#include "compose/FlashRhythm.h"
#include "compose/ScreenSetup.h"

namespace {

constexpr int fireSlot = 21;

} // namespace

void drawSpinQuad(float alpha, float angle, float scaleX, float scaleY, int width, int height, Texture& texture)
{
    glViewport(0, 0, width, height);
    loadScreenOrtho(width, height);
    glDisable(GL_DEPTH_TEST);
    setAdditiveBlend();
    glColor4f(1.0f, 1.0f, 1.0f, alpha);

    glPushMatrix();
    glTranslatef(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    glScalef(float(width) * scaleX, float(height) * scaleY, 1.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    texture.bind();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopMatrix();
}

void DemoScene::drawBeatFlashes(float beat, float strength)
{
    const FlashRhythm rhythm = flashRhythm(beat, strength);
    Texture& fire = *textures[fireSlot];
    const FrameGeometry frame = layout();
    for (int entry = 0; entry < rhythm.count; ++entry)
        for (int i = 0; i < FlashRhythm::copies; ++i)
            drawSpinQuad(rhythm.alpha[entry], rhythm.angle[i], 4.0f, 4.0f, frame.passWidth, frame.passHeight, fire);
}
