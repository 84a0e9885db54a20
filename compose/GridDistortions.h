// Textures drawn as 32x32 grids of quads: mirrored tiles of the band copy, sine-bent overlays.
#pragma once

#include "compose/ScreenSetup.h"

class Texture;

// texture: the band copy's target, the copy at its lower left where the frame says.
// The caller sets the frame's mirror viewport first.
void drawMirrorTiles(const FrameGeometry& frame, Texture& texture);
// The show's own layout in a width x height window, viewport the whole window.
void drawMirrorTiles(int width, int height, Texture& texture);

void overlayWave(float alpha, float waveT, float waveS, float phase, int width, int height, Texture& texture,
                 const BandDraw& band);
// The show's own layout, drawn as written.
inline void overlayWave(float alpha, float waveT, float waveS, float phase, int width, int height, Texture& texture)
{
    overlayWave(alpha, waveT, waveS, phase, width, height, texture, literalBand(width, height));
}

// The wave grid's vertices, column edge c (left to right) fastest, row edge m from the
// bottom of the band (m = 32 at its top): two floats each, waveGridVertices of them.
constexpr int waveGridCells = 32;
constexpr int waveGridVertices = (waveGridCells + 1) * (waveGridCells + 1);
void waveGridPositions(int width, int height, float* xy);
void waveGridCoordinates(float waveT, float waveS, float phase, float* st);
