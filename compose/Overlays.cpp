// Single-quad texture draws over the whole viewport or the letterboxed band.
#include "compose/Overlays.h"

#include "assets/AdditiveDraws.h"
#include "assets/Texture.h"

namespace {

// Texture row t = T lands at the top of the screen, as in a framebuffer copy.
void drawQuad(float width, float height, float s, float t)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s, t);
    glVertex2f(width, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(width, height);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, height);
    glEnd();
}

// Leaves the depth test enabled either way, as the overlays always have.
void drawDepthTested(float width, float height, float s, float t, BandDepth depth)
{
    GLint func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    const bool alwaysPasses = depth == BandDepth::cleared && func == GL_LESS;
    if (alwaysPasses)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    drawQuad(width, height, s, t);
    glEnable(GL_DEPTH_TEST);
}

void drawLetterboxed(float alpha, int width, int height, Texture& texture, float s, float t, BandDepth depth)
{
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    texture.bind();
    if (invisibleAdditive(alpha, texture)) {
        glEnable(GL_DEPTH_TEST);
    } else {
        PlainAdditiveBlend blend(alpha, texture);
        drawDepthTested(float(width), float(height), s, t, depth);
    }
    glDepthFunc(GL_LESS);
}

} // namespace

void blitTexture(int width, int height, Texture& texture, int x, int y)
{
    glViewport(x, y, width, height);
    loadScreenOrtho(width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glShadeModel(GL_FLAT);
    texture.bind();
    drawQuad(float(width), float(height), 1.0f, 1.0f);
}

void overlayAdditive(float alpha, int width, int height, Texture& texture, BandDepth depth)
{
    beginLetterbox(width, height);
    drawLetterboxed(alpha, width, height, texture, 1.0f, 1.0f, depth);
}

void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture, BandDepth depth)
{
    beginLetterbox(width, height);
    const FrameGeometry& frame = currentFrame();
    drawLetterboxed(alpha, width, height, texture, frame.bandS, frame.bandT, depth);
}

void overlayInvertFrame(float alpha, int width, int height, Texture& texture, BandDepth depth)
{
    beginLetterbox(width, height);
    // Contexts before GL 1.4 reject these source factors and keep the additive blend.
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR);
    const FrameGeometry& frame = currentFrame();
    drawLetterboxed(alpha, width, height, texture, frame.bandS, frame.bandT, depth);
}
