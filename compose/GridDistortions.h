// Textures drawn as 32x32 grids of quads: mirrored tiles of the band copy, sine-bent overlays.
#pragma once

class Texture;

// texture: a 1024x512 target holding a 640x272 band copy at its lower left.
// The caller sets the viewport to the whole window first.
void drawMirrorTiles(int width, int height, Texture& texture);

void overlayWave(float alpha, float waveT, float waveS, float phase, int width, int height, Texture& texture);
