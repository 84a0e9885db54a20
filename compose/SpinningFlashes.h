// The spinning flashes of the scene pass and the turned quad they are made of.
#pragma once

class DemoScene;
struct FlashRhythm;
class Texture;

// Draws the whole texture centred, turned by angle (degrees, clockwise on screen),
// then stretched to width*scaleX by height*scaleY pixels, added with alpha.
void drawSpinQuad(float alpha, float angle, float scaleX, float scaleY, int width, int height, Texture& texture);

// The flashes of one beat into a width x height pass, one turned quad at a time.
void drawFlashes(const FlashRhythm& rhythm, int width, int height, Texture& fire);

// The same flashes summed in one shaded pass over the viewport. Each term is rounded
// as its blended pass rounds it, so the sum differs from drawFlashes only where a
// texel is sampled at a slightly other place; the GL state left behind is the same.
// Where the state or the driver does not allow it, the quads are drawn one by one and
// the reason is returned; null where they were summed.
const char* drawSummedFlashes(const FlashRhythm& rhythm, int width, int height, Texture& fire);

// The flashes of the beat into the scene's pass, one turned quad at a time.
void drawBeatFlashes(DemoScene& scene, float beat, float strength);

// drawBeatFlashes summed as drawSummedFlashes sums.
const char* drawSummedBeatFlashes(DemoScene& scene, float beat, float strength);
