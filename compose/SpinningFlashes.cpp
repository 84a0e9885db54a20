// Spinning flashes of the fire picture on the rhythm tables.
#define GL_GLEXT_PROTOTYPES 1
#include "compose/SpinningFlashes.h"

#include "assets/DemoScene.h"
#include "compose/FlashRhythm.h"
#include "compose/ScreenSetup.h"
#include "render/AdditiveDraws.h"
#include "render/BlendedTerm.h"
#include "render/ShaderProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float flashScale = 4.0f; // each copy four times the pass each way
constexpr int copies = FlashRhythm::copies;

// Every texel is rounded to its 8-bit step and weighed by the alpha's step, as each
// blended pass does; the passes' sum is then the framebuffer's, short of the clamp.
// One form samples the seven copies at coordinates given as planes over the window;
// the other samples one copy where its own quad puts it, for passes it repeats.
// Copies turned alike (two are never turned) are sampled once and counted `times`.
const char* const fragmentHead = R"(#version 110
uniform sampler2D fire;
uniform vec3 sPlane[7];
uniform vec3 tPlane[7];
uniform float weight;
uniform float times[7];
uniform int distinct;
uniform float repeats;
uniform float alphaSum;
)";

const char* const termSource = R"(vec3 term(vec2 st) {
  return weighed(texelSteps(texture2D(fire, st).rgb), weight);
}
)";

const char* const sevenCopies = R"(void main() {
  vec3 p = vec3(gl_FragCoord.xy, 1.0);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 7; ++i) {
    if (i >= distinct)
      break;
    sum += term(vec2(dot(sPlane[i], p), dot(tPlane[i], p))) * times[i];
  }
  gl_FragColor = vec4(min(sum * repeats, 255.0) / 255.0, alphaSum);
}
)";

const char* const oneCopy = R"(void main() {
  gl_FragColor = vec4(min(term(gl_TexCoord[0].st) * repeats, 255.0) / 255.0, alphaSum);
}
)";

struct FlashProgram {
    GLuint program = 0;
    GLint sPlane = -1, tPlane = -1, times = -1, distinct = -1, weight = -1, repeats = -1, alphaSum = -1;
};

// No vertex shader: the vertices go through the fixed-function stage as the quads do.
FlashProgram linkedProgram(const char* body)
{
    FlashProgram p;
    if (!glslAvailable())
        return p;
    const GLuint program =
        linkShaderProgram({{GL_FRAGMENT_SHADER, {fragmentHead, blendedTermGlsl, termSource, body}}});
    if (!program)
        return p;
    p.program = program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "fire"), 0);
    glUseProgram(0);
    p.sPlane = glGetUniformLocation(program, "sPlane");
    p.tPlane = glGetUniformLocation(program, "tPlane");
    p.weight = glGetUniformLocation(program, "weight");
    p.repeats = glGetUniformLocation(program, "repeats");
    p.times = glGetUniformLocation(program, "times");
    p.distinct = glGetUniformLocation(program, "distinct");
    p.alphaSum = glGetUniformLocation(program, "alphaSum");
    return p;
}

// Made at first use; program 0 where the driver cannot.
const FlashProgram& flashProgram(bool seven)
{
    static const FlashProgram programs[2] = {linkedProgram(oneCopy), linkedProgram(sevenCopies)};
    return programs[seven ? 1 : 0];
}

// A blended pass rounds to 8 bits in every channel.
bool eightBitChannels()
{
    for (GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS}) {
        GLint bits = 0;
        glGetIntegerv(channel, &bits);
        if (bits != 8)
            return false;
    }
    return true;
}

// Texture coordinates of copy `i` as planes over window coordinates (x, y, 1): the
// inverse of drawSpinQuad's transform, its turn as the GL forms it in floats.
void copyPlanes(float angle, int width, int height, float* s, float* t)
{
    const float radians = float(angle * M_PI / 180.0);
    const double sine = std::sin(radians), cosine = std::cos(radians);
    const double w = double(width) * flashScale, h = double(height) * flashScale;
    s[0] = float(cosine / w);
    s[1] = float(-sine / h);
    s[2] = float(0.5 - cosine / (2 * flashScale) + sine / (2 * flashScale));
    t[0] = float(sine / w);
    t[1] = float(cosine / h);
    t[2] = float(0.5 - sine / (2 * flashScale) - cosine / (2 * flashScale));
}

// The state drawSpinQuad sets before its transform.
void spinQuadState(float alpha, int width, int height)
{
    glViewport(0, 0, width, height);
    loadScreenOrtho(width, height);
    glDisable(GL_DEPTH_TEST);
    setAdditiveBlend();
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
}

// The turned quad of drawSpinQuad, after its state.
void spinQuadGeometry(float angle, float scaleX, float scaleY, int width, int height, Texture& texture)
{
    glPushMatrix();
    glTranslatef(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    glScalef(float(width) * scaleX, float(height) * scaleY, 1.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    texture.bind();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopMatrix();
}

// Summing needs every firing entry at one alpha (entries that fire together share
// their half-beat), the texels themselves as the added colour, no fog and 8 bits.
// Why not, where it cannot; null where it can.
const char* whyNotSummed(const FlashRhythm& rhythm, const Texture& fire)
{
    for (int e = 1; e < rhythm.count; ++e)
        if (rhythm.alpha[e] != rhythm.alpha[0])
            return "alphas differ";
    if (!flashProgram(true).program || !flashProgram(false).program)
        return "no shader";
    if (!glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_FOG) || !addsTexelsTimesAlpha(fire))
        return "state not plain";
    return eightBitChannels() ? nullptr : "not 8-bit";
}

// `passes` blended passes at alpha steps `a` add a times itself (rounded) to the alpha.
void useProgram(const FlashProgram& p, double a, int repeats, int passes)
{
    glUseProgram(p.program);
    glUniform1f(p.weight, float(a));
    glUniform1f(p.repeats, float(repeats));
    glUniform1f(p.alphaSum, float(std::min(255.0, passes * std::round(a * a / 255)) / 255));
}

// The copies' turns, each once, with how many copies share it.
struct DistinctTurns {
    int count = 0;
    float angle[copies];
    float times[copies];
};

DistinctTurns distinctTurns(const FlashRhythm& rhythm)
{
    DistinctTurns d;
    for (int i = 0; i < copies; ++i) {
        int k = 0;
        while (k < d.count && d.angle[k] != rhythm.angle[i])
            ++k;
        if (k == d.count) {
            d.angle[d.count] = rhythm.angle[i];
            d.times[d.count++] = 0;
        }
        d.times[k] += 1;
    }
    return d;
}

// One pass over the viewport samples all seven copies: every copy covers the whole
// viewport, however it is turned.
void sevenCopiesAtOnce(const FlashRhythm& rhythm, double a, int width, int height)
{
    const DistinctTurns turns = distinctTurns(rhythm);
    float s[copies][3], t[copies][3];
    for (int i = 0; i < turns.count; ++i)
        copyPlanes(turns.angle[i], width, height, s[i], t[i]);
    const FlashProgram& p = flashProgram(true);
    useProgram(p, a, rhythm.count, rhythm.count * copies);
    glUniform3fv(p.sPlane, turns.count, &s[0][0]);
    glUniform3fv(p.tPlane, turns.count, &t[0][0]);
    glUniform1fv(p.times, turns.count, turns.times);
    glUniform1i(p.distinct, turns.count);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(width, 0);
    glVertex2i(width, height);
    glVertex2i(0, height);
    glEnd();
}

// Each copy's own quad once, its term times the entries: a texel sampled a hair
// apart would be off by as many steps as there are entries, so each copy is sampled
// exactly where its blended passes sample it.
void eachCopyOnce(const FlashRhythm& rhythm, double a, int width, int height, Texture& fire)
{
    const DistinctTurns turns = distinctTurns(rhythm);
    const FlashProgram& p = flashProgram(false);
    useProgram(p, a, rhythm.count, rhythm.count);
    for (int i = 0; i < turns.count; ++i) {
        glUniform1f(p.repeats, float(rhythm.count) * turns.times[i]);
        spinQuadGeometry(turns.angle[i], flashScale, flashScale, width, height, fire);
    }
}

} // namespace

void drawSpinQuad(float alpha, float angle, float scaleX, float scaleY, int width, int height, Texture& texture)
{
    spinQuadState(alpha, width, height);
    spinQuadGeometry(angle, scaleX, scaleY, width, height, texture);
}

void drawFlashes(const FlashRhythm& rhythm, int width, int height, Texture& fire)
{
    for (int entry = 0; entry < rhythm.count; ++entry)
        for (int i = 0; i < copies; ++i)
            drawSpinQuad(rhythm.alpha[entry], rhythm.angle[i], flashScale, flashScale, width, height, fire);
}

const char* drawSummedFlashes(const FlashRhythm& rhythm, int width, int height, Texture& fire)
{
    // Nothing fires: nothing is drawn, by either path.
    if (rhythm.count == 0)
        return flashProgram(true).program && flashProgram(false).program ? nullptr : "no shader";
    const float alpha = rhythm.alpha[0];
    spinQuadState(alpha, width, height);
    fire.bind();
    if (const char* why = whyNotSummed(rhythm, fire)) {
        drawFlashes(rhythm, width, height, fire);
        return why;
    }
    const double a = blendAlphaSteps(alpha);
    glBlendFunc(GL_ONE, GL_ONE);
    if (rhythm.count == 1)
        sevenCopiesAtOnce(rhythm, a, width, height);
    else
        eachCopyOnce(rhythm, a, width, height, fire);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glUseProgram(0);
    // The texture coordinate the last quad's last corner leaves current.
    glTexCoord2f(0.0f, 0.0f);
    return nullptr;
}

void drawBeatFlashes(DemoScene& scene, float beat, float strength)
{
    const FrameGeometry frame = scene.layout();
    drawFlashes(flashRhythm(beat, strength), frame.passWidth, frame.passHeight, scene.texture(TextureSlot::firePicture));
}

const char* drawSummedBeatFlashes(DemoScene& scene, float beat, float strength)
{
    const FrameGeometry frame = scene.layout();
    return drawSummedFlashes(flashRhythm(beat, strength), frame.passWidth, frame.passHeight, scene.texture(TextureSlot::firePicture));
}
