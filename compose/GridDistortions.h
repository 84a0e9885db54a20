// Textures drawn as 32x32 grids of quads: mirrored tiles of the band copy, sine-bent overlays.
#pragma once

class Texture;

// texture: a 1024x512 target holding a 640x272 band copy at its lower left.
// The caller sets the viewport to the whole window first.
void drawMirrorTiles(int width, int height, Texture& texture);

void overlayWave(float alpha, float waveT, float waveS, float phase, int width, int height, Texture& texture);

// The wave grid's vertices, column edge c (left to right) fastest, row edge m from the
// bottom of the band (m = 32 at its top): two floats each, waveGridVertices of them.
constexpr int waveGridCells = 32;
constexpr int waveGridVertices = (waveGridCells + 1) * (waveGridCells + 1);
void waveGridPositions(int width, int height, float* xy);
void waveGridCoordinates(float waveT, float waveS, float phase, float* st);
