#include "compose/BlendedTerm.h"

#include <algorithm>
#include <cmath>

float blendAlphaSteps(float alpha)
{
    return std::nearbyint(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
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
