// The blend's rounding of one additive pass, on the CPU and as GLSL.
#include "render/BlendedTerm.h"

#include <algorithm>
#include <cmath>

float channelTop(int bits)
{
    return float((1 << std::clamp(bits, 1, 16)) - 1);
}

float blendAlphaSteps(float alpha, int bits)
{
    return std::nearbyint(std::clamp(alpha, 0.0f, 1.0f) * channelTop(bits));
}

bool blendsToNothing(float alpha, int bits)
{
    return alpha <= 0.0f || double(alpha) * double((1 << std::min(bits, 24)) - 1) < 0.25;
}

// The product is (t + (t >> 8) + 128) >> 8 with t = c * w, as the blend unit forms it.
const char* const blendedTermGlsl = R"(vec3 texelSteps(vec3 texel) {
  vec3 x = texel * 255.0;
  vec3 c = floor(x + 0.5);
  return c - step(0.5, c - x) * mod(c, 2.0);
}
vec3 weighed(vec3 c, float w) {
  vec3 t = c * w;
  return floor((t + floor(t / 256.0) + 128.0) / 256.0);
}
)";
