// What one additive pass (GL_SRC_ALPHA, GL_ONE) onto an 8-bit framebuffer adds, for
// shaders that sum several such passes and must land on the same bytes.
#pragma once

// The alpha as the blend weighs it: clamped, in 8-bit steps, ties to even as the
// colour conversion rounds them.
float blendAlphaSteps(float alpha);

// GLSL 1.10 functions: texelSteps(rgb) is the filtered texel in 8-bit steps (ties to
// even, as the framebuffer's conversion), and weighed(steps, alphaSteps) the blend's
// 8-bit product of the two, which is not always the nearest step.
extern const char* const blendedTermGlsl;
