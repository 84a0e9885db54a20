// Single-quad texture draws over the whole viewport or the letterboxed band.
#include "compose/Overlays.h"

#include "assets/Texture.h"
#include "render/AdditiveDraws.h"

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
void drawDepthTested(float width, float height, float s, float t, const BandDraw& band)
{
    GLint func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    const bool alwaysPasses = band.depth == BandDepth::cleared && func == GL_LESS;
    if (band.paths.skipPassingDepth && alwaysPasses)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    drawQuad(width, height, s, t);
    glEnable(GL_DEPTH_TEST);
}

void drawLetterboxed(float alpha, int width, int height, Texture& texture, float s, float t, const BandDraw& band)
{
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    texture.bind();
    if (skipsAdditive(band.paths, alpha, texture)) {
        glEnable(GL_DEPTH_TEST);
    } else {
        PlainAdditiveBlend blend(band.paths, alpha, texture);
        drawDepthTested(float(width), float(height), s, t, band);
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

void overlayAdditive(float alpha, int width, int height, Texture& texture, const BandDraw& band)
{
    beginLetterbox(width, height, band.frame);
    drawLetterboxed(alpha, width, height, texture, 1.0f, 1.0f, band);
}

void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture, const BandDraw& band)
{
    beginLetterbox(width, height, band.frame);
    drawLetterboxed(alpha, width, height, texture, band.frame.bandS, band.frame.bandT, band);
}

void overlayInvertFrame(float alpha, int width, int height, Texture& texture, const BandDraw& band)
{
    beginLetterbox(width, height, band.frame);
    // Contexts before GL 1.4 reject these source factors and keep the additive blend.
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR);
    drawLetterboxed(alpha, width, height, texture, band.frame.bandS, band.frame.bandT, band);
}
