// How one additive pass (GL_SRC_ALPHA, GL_ONE) rounds onto the framebuffer, written
// once for the draws that skip a pass, weigh it as a plain sum, or sum several.
#pragma once

// The largest value of a channel of `bits` bits (255 for 8), bits clamped to 1..16.
float channelTop(int bits);

// The alpha as the blend weighs it in a channel of `bits` bits: clamped to 0..1, in
// steps, ties to even as the colour conversion rounds them.
float blendAlphaSteps(float alpha, int bits = 8);

// A pass at this alpha adds nothing in any channel of up to `bits` bits: its weight
// lies below a quarter of the finest step, far inside the conversion's rounding.
bool blendsToNothing(float alpha, int bits);

// GLSL 1.10 functions: texelSteps(rgb) is the filtered texel in 8-bit steps (ties to
// even, as the framebuffer's conversion), and weighed(steps, alphaSteps) the blend's
// 8-bit product of the two, which is not always the nearest step.
extern const char* const blendedTermGlsl;
