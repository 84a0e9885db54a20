// The shared 2D set-up of the flat draws.
#include "compose/ScreenSetup.h"

#include <GL/gl.h>

// Sets GL viewport, matrices and blend state that persist after return; beginLetterbox chains the
// other two setters, while literalBand only builds a value.
BandDraw literalBand(int width, int height)
{
    return {fixedFrameGeometry(width, height), FramePaths{}, BandDepth::unknown};
}

void loadScreenOrtho(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setAdditiveBlend()
{
    glDepthMask(GL_FALSE);
    // The downward y projection mirrors winding, so back-face culling could drop quads.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void beginLetterbox(int width, int height, const FrameGeometry& frame)
{
    const PixelRect& band = frame.letterbox;
    glViewport(band.x, band.y, band.width, band.height);
    // Spans the window size, not the band's: a (0, 0)-(width, height) quad exactly fills the band.
    loadScreenOrtho(width, height);
    setAdditiveBlend();
}
