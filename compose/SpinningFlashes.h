// The spinning flashes of the scene pass and the turned quad they are made of.
#pragma once

class Texture;

// Draws the whole texture centred, turned by angle (degrees, clockwise on screen),
// then stretched to width*scaleX by height*scaleY pixels, added with alpha.
void drawSpinQuad(float alpha, float angle, float scaleX, float scaleY, int width, int height, Texture& texture);
