// The stack's GLSL: per term what a blended pass does in 8 bits, summed.
#define GL_GLEXT_PROTOTYPES 1
#include "compose/StackPrograms.h"

#include "render/BlendedTerm.h"
#include "render/ShaderProgram.h"

#include <GL/glext.h>
#include <map>
#include <utility>

namespace {

std::string vertexSource(int count)
{
    std::string s = "#version 110\nvoid main() {\n  gl_Position = ftransform();\n";
    for (int i = 0; i < count; ++i)
        s += "  gl_TexCoord[" + std::to_string(i) + "] = gl_MultiTexCoord" + std::to_string(i) + ";\n";
    return s + "}\n";
}

// Sampler arrays want constant indices in this GLSL, so the terms are written out.
// x * 255 is exact in float, so the tie test sees true halves: a clamped texture's
// border blend makes many of them. The product is the blend's
// (t + t / 256 + 128) / 256, which is not the nearest step for every t.
// With offsets, a fetch's coordinates are the pixel's place in the band plus the
// wave's offsets for its column (t) and its row (s), four waves to a texel of the
// offset texture: rows 0 and 1 of it hold the first four's, rows 2 and 3 the rest's.
std::string fragmentSource(const Terms& terms, bool offsets)
{
    const int count = int(terms.size());
    int weights = 0;
    for (char t : terms)
        weights += t - '0';
    std::string s = "#version 110\nuniform sampler2D layer[" + std::to_string(count) + "];\nuniform float weight["
        + std::to_string(weights) + "];\n";
    if (offsets)
        s += "uniform sampler2D offsets;\nuniform vec4 band;\nuniform float across;\n";
    s += std::string(blendedTermGlsl) + "void main() {\n  vec3 sum = vec3(0.0);\n  vec3 c;\n";
    if (offsets) {
        s += "  vec2 p = gl_FragCoord.xy - band.xy;\n  vec2 at = p * band.zw;\n"
             "  vec4 t0 = texture2D(offsets, vec2(p.x * across, 0.125));\n"
             "  vec4 s0 = texture2D(offsets, vec2(p.y * across, 0.375));\n";
        if (count > 4)
            s += "  vec4 t1 = texture2D(offsets, vec2(p.x * across, 0.625));\n"
                 "  vec4 s1 = texture2D(offsets, vec2(p.y * across, 0.875));\n";
    }
    for (int i = 0, w = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        std::string at = "gl_TexCoord[" + n + "].st";
        if (offsets) {
            const std::string group = std::to_string(i / 4), lane(1, "xyzw"[i % 4]);
            at = "at + vec2(s" + group + "." + lane + ", t" + group + "." + lane + ")";
        }
        s += "  c = texelSteps(texture2D(layer[" + n + "], " + at + ").rgb);\n";
        for (int k = 0; k < terms[i] - '0'; ++k, ++w)
            s += "  sum += weighed(c, weight[" + std::to_string(w) + "]);\n";
    }
    return s + "  gl_FragColor = vec4(min(sum, 255.0) / 255.0, 0.0);\n}\n";
}

GLuint linkedProgram(const Terms& terms, bool offsets)
{
    const int count = int(terms.size());
    const std::string vertex = vertexSource(offsets ? 0 : count), fragment = fragmentSource(terms, offsets);
    const GLuint program =
        linkShaderProgram({{GL_VERTEX_SHADER, {vertex.c_str()}}, {GL_FRAGMENT_SHADER, {fragment.c_str()}}});
    if (!program)
        return 0;
    glUseProgram(program);
    GLint samplers[maxStackUnits];
    for (int i = 0; i < count; ++i)
        samplers[i] = i;
    glUniform1iv(glGetUniformLocation(program, "layer"), count, samplers);
    if (offsets)
        glUniform1i(glGetUniformLocation(program, "offsets"), count);
    glUseProgram(0);
    return program;
}

} // namespace

GLuint stackProgram(const Terms& terms, bool offsets)
{
    static std::map<std::pair<Terms, bool>, GLuint> programs;
    const auto key = std::make_pair(terms, offsets);
    const auto known = programs.find(key);
    if (known != programs.end())
        return known->second;
    return programs[key] = linkedProgram(terms, offsets);
}

bool hasShaders(int units)
{
    if (!glslAvailable())
        return false;
    for (int count = 1; count <= units; ++count)
        if (!stackProgram(Terms(size_t(count), '1')))
            return false;
    return true;
}
