// Small probes of the summed paths against their blended passes, drawn offscreen
// once per context: a driver that blends in float, not in llvmpipe's 8-bit steps,
// gives other bytes, and there the frame draws those layers call by call.
#define GL_GLEXT_PROTOTYPES 1
#include "compose/SumProbe.h"

#include "assets/Texture.h"
#include "compose/GridDistortions.h"
#include "compose/Overlays.h"
#include "compose/StackPrograms.h"
#include "platform/GlWindow.h"
#include "render/ShaderProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pixels: the band wide enough for the waves' grid. The flashes' pass is smaller: each
// of its 133 quads covers all of it, and it is the probe's largest cost; the plain
// passes' drawings are as small.
constexpr int probeWidth = 128;
constexpr int probeHeight = 64;
constexpr int flashSide = 32;
constexpr int keptUnits = maxStackUnits; // texture matrices kept, one per unit the stack may use

// Everything the probe sets, as it was before, and the window's framebuffer bound again.
class KeptState {
public:
    KeptState()
    {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        units = std::clamp(int(units), 1, keptUnits);
        if (glslAvailable())
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        framebuffers = extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                        "GL_ARB_framebuffer_object");
        if (framebuffers) {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        }
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
            glMatrixMode(mode);
            glPushMatrix();
        }
        glMatrixMode(GL_TEXTURE);
        for (int u = 0; u < units; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glPushMatrix();
            glLoadIdentity();
        }
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_MODELVIEW);
    }

    ~KeptState()
    {
        glMatrixMode(GL_TEXTURE);
        for (int u = 0; u < units; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glPopMatrix();
        }
        for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
            glMatrixMode(mode);
            glPopMatrix();
        }
        glMatrixMode(GLenum(matrixMode));
        glPopClientAttrib();
        glPopAttrib();
        glActiveTexture(GLenum(activeTexture));
        if (glslAvailable())
            glUseProgram(GLuint(program));
        if (framebuffers) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
            glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
        }
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    bool framebuffers = false;
    GLint units = 1;

private:
    GLint activeTexture = GL_TEXTURE0, program = 0, matrixMode = GL_MODELVIEW;
    GLint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;
};

// 8-bit colour and depth targets of the probe's size, as the window's framebuffer is,
// one per drawing: every drawing is sent before the first is read back, so that a
// threaded renderer draws them side by side and the probe waits for it once.
class ProbeTargets {
public:
    ProbeTargets(bool framebuffers, int count) : count(framebuffers ? count : 0)
    {
        if (!framebuffers)
            return;
        names.resize(size_t(count));
        renderbuffers.resize(size_t(count) * 2);
        glGenFramebuffers(count, names.data());
        glGenRenderbuffers(count * 2, renderbuffers.data());
        const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT24};
        const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        for (int t = 0; t < count; ++t) {
            glBindFramebuffer(GL_FRAMEBUFFER, names[size_t(t)]);
            for (int i = 0; i < 2; ++i) {
                glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[size_t(t * 2 + i)]);
                glRenderbufferStorage(GL_RENDERBUFFER, formats[i], probeWidth, probeHeight);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachments[i], GL_RENDERBUFFER,
                                          renderbuffers[size_t(t * 2 + i)]);
            }
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                release();
                return;
            }
        }
    }
    ~ProbeTargets() { release(); }
    ProbeTargets(const ProbeTargets&) = delete;
    ProbeTargets& operator=(const ProbeTargets&) = delete;

    // Without framebuffer objects each drawing goes to the back buffer and is read at once.
    bool batched() const { return count > 0; }

    void begin(int target) const
    {
        if (batched())
            glBindFramebuffer(GL_FRAMEBUFFER, names[size_t(target)]);
        else {
            glDrawBuffer(GL_BACK);
            glReadBuffer(GL_BACK);
        }
        glViewport(0, 0, probeWidth, probeHeight);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The drawing's lower left width x height pixels.
    std::vector<uint8_t> read(int target, int width, int height) const
    {
        if (batched())
            glBindFramebuffer(GL_FRAMEBUFFER, names[size_t(target)]);
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    void release()
    {
        if (names.empty())
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(GLsizei(names.size()), names.data());
        glDeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
        names.clear();
        count = 0;
    }

    int count;
    std::vector<GLuint> names;
    std::vector<GLuint> renderbuffers;
};

// The state the show's flat drawing finds when nothing else is set: unit 0 alone,
// modulating, no fog, no lighting, the additive blend.
void plainState(int units)
{
    for (int u = units - 1; u >= 1; --u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (GLenum off : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_FOG, GL_LIGHTING,
                       GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP})
        glDisable(off);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

struct Difference {
    int largest = 0;
    double mean = 0.0;

    bool within(const SumBound& bound) const { return largest <= bound.largest && mean <= bound.mean; }
};

Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    long sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) {
            const int step = std::abs(int(a[i]) - int(b[i]));
            d.largest = std::max(d.largest, step);
            sum += step;
        }
    d.mean = double(sum) / double(a.size() / 4 * 3);
    return d;
}

std::string offBy(const char* sum, const Difference& d, const std::string& where)
{
    char text[160];
    std::snprintf(text, sizeof text, "probe: %s off by %d (mean %.2f) at %s", sum, d.largest, d.mean, where.c_str());
    return text;
}

// Detail in every channel, so that filtering lands between texel values.
std::unique_ptr<Texture> detailed(int size, bool mipmapped, bool repeat, uint8_t blueFloor = 0)
{
    auto* pixels = new uint8_t[size_t(size) * size * 3];
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = pixels + (size_t(y) * size + x) * 3;
            p[0] = uint8_t((x * 37 + y * 11) % 256);
            p[1] = uint8_t(((x ^ y) * 5) % 256);
            p[2] = uint8_t(blueFloor + (x * y) % (256 - blueFloor));
        }
    auto texture = std::make_unique<Texture>(pixels, size, size, 24, mipmapped ? 3 : 2);
    texture->setRepeat(repeat);
    texture->applyParameters();
    return texture;
}

// One colour filtered linearly: clamped, its edge blends half of it with the black border.
std::unique_ptr<Texture> uniform(uint8_t r, uint8_t g, uint8_t b, bool repeat)
{
    constexpr int side = 8;
    auto* pixels = new uint8_t[side * side * 3];
    for (int i = 0; i < side * side; ++i) {
        pixels[3 * i] = r;
        pixels[3 * i + 1] = g;
        pixels[3 * i + 2] = b;
    }
    auto texture = std::make_unique<Texture>(pixels, side, side, 24, 2);
    texture->setRepeat(repeat);
    texture->applyParameters();
    return texture;
}

struct ProbeTextures {
    std::unique_ptr<Texture> small = detailed(4, false, false); // a reduction: clamped, magnified far
    std::unique_ptr<Texture> target = detailed(64, false, false);
    std::unique_ptr<Texture> grey = uniform(197, 197, 197, true);
    std::unique_ptr<Texture> odd = uniform(201, 77, 13, false); // its border blend: 100.5, 38.5, 6.5
    std::unique_ptr<Texture> fire = detailed(64, true, true, 40);
    std::unique_ptr<Texture> white = uniform(255, 255, 255, true);
};

StackedTexture quad(Texture& t, float alpha)
{
    return {&t, alpha, false, 0.0f, 0.0f, 0.0f};
}

StackedTexture wave(Texture& t, float alpha, float phase)
{
    return {&t, alpha, true, 1.5f, 50.0f, phase};
}

struct StackCase {
    std::string name;
    std::vector<StackedTexture> layers;
};

std::vector<StackCase> stackCases(const ProbeTextures& t)
{
    std::vector<StackedTexture> weak(19, quad(*t.target, 0.047f));
    weak.insert(weak.end(), 6, quad(*t.small, 0.3f));
    return {
        {"19 passes of alpha 0.047 and 6 of 0.3", weak},
        // 197 at 244/255 is 188.502 steps, yet the blend gives 188.
        {"a product below the nearest step", {quad(*t.grey, 244.0f / 255.0f), quad(*t.grey, 0.25f)}},
        {"one texture at several alphas",
         {quad(*t.target, 0.05f), quad(*t.target, 0.1f), quad(*t.target, 0.15f), quad(*t.small, 0.2f),
          quad(*t.target, 0.07f), quad(*t.target, 0.12f), quad(*t.target, 0.5f / 255.0f)}},
        {"waves deep in a clamped border",
         {wave(*t.odd, 1.0f, 2.0f), wave(*t.odd, 0.5f, 4.0f), wave(*t.small, 1.0f, 1.0f), wave(*t.target, 0.8f, 3.0f),
          wave(*t.odd, 0.25f, 2.0f)}},
    };
}

// The probe's own band: the whole width x height drawing.
FrameGeometry probeFrame(int width = probeWidth, int height = probeHeight)
{
    FrameGeometry frame = fixedFrameGeometry(width, height);
    frame.letterbox = {0, 0, width, height};
    return frame;
}

void blendedPasses(const std::vector<StackedTexture>& layers, const FrameGeometry& frame)
{
    const BandDraw band{frame, FramePaths{}, BandDepth::unknown};
    const int width = frame.letterbox.width, height = frame.letterbox.height;
    for (const StackedTexture& l : layers) {
        if (l.wave)
            overlayWave(l.alpha, l.waveT, l.waveS, l.phase, width, height, *l.texture, band);
        else
            overlayAdditive(l.alpha, width, height, *l.texture, band);
    }
}

// One comparison of the probe: the blended passes against the sum, within a bound.
struct Comparison {
    const char* sum; // "stack", "flashes" or "blended passes"
    std::string where;
    SumBound bound;
    int width, height; // of the drawing, pixels
    std::function<void()> literal;
    std::function<const char*()> summed; // null where it summed, else why not
};

std::vector<Comparison> stackComparisons(const ProbeTextures& t, const SumDrawers& drawers)
{
    const StackSupport support = additiveStackSupport();
    const FrameGeometry frame = probeFrame();
    const StackSupport onTheGrid{support.path, support.units, false};
    std::vector<Comparison> out;
    for (const StackCase& c : stackCases(t))
        for (const StackSupport& s : {onTheGrid, support}) {
            if (s.waveOffsets && !c.layers.front().wave)
                continue;
            out.push_back({"stack", c.name + (s.waveOffsets ? ", over one quad" : ""),
                           s.waveOffsets ? offsetWaveBound : stackBound, probeWidth, probeHeight,
                           [=] { blendedPasses(c.layers, frame); },
                           [=, &drawers]() -> const char* {
                               drawers.stack(c.layers.data(), int(c.layers.size()), s, probeWidth, probeHeight, frame);
                               return nullptr;
                           }});
        }
    return out;
}

struct FlashCase {
    float beat, strength;
};
// The 19 entries of the weak table, the same far brighter (most sums clamp), a single
// entry, a faint one: single steps of weight.
constexpr FlashCase flashCases[] = {{128.25f, 0.047f}, {128.45f, 0.3f}, {160.49f, 0.047f}, {330.45f, 0.0166f}};

std::string flashesAt(const FlashRhythm& rhythm)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d passes of alpha %.3g (%d entries of %d copies)", rhythm.count * rhythm.copies,
                  double(rhythm.alpha[0]), rhythm.count, rhythm.copies);
    return text;
}

std::vector<Comparison> flashComparisons(const ProbeTextures& t, const SumDrawers& drawers)
{
    std::vector<Comparison> out;
    Texture* fire = t.fire.get();
    for (const FlashCase& c : flashCases) {
        const FlashRhythm rhythm = flashRhythm(c.beat, c.strength);
        if (rhythm.count > 0)
            out.push_back({"flashes", flashesAt(rhythm), flashBound, flashSide, flashSide,
                           [=] { drawFlashes(rhythm, flashSide, flashSide, *fire); },
                           [=, &drawers] { return drawers.flashes(rhythm, flashSide, flashSide, *fire); }});
    }
    return out;
}

// Passes under a quarter step each, which in 8-bit steps add nothing at all, against
// nothing drawn; and passes with a flush among them against the same without.
std::vector<Comparison> passComparisons(const ProbeTextures& t)
{
    constexpr int faint = 16;
    constexpr float faintAlpha = 0.0009f; // 0.23 of a step
    const FrameGeometry frame = probeFrame(flashSide, flashSide);
    const std::vector<StackedTexture> faintPasses(faint, quad(*t.white, faintAlpha));
    std::vector<StackedTexture> strong(6, quad(*t.target, 0.3f));
    strong.insert(strong.end(), 6, quad(*t.small, 0.47f));
    const std::vector<StackedTexture> firstHalf(strong.begin(), strong.begin() + 6);
    const std::vector<StackedTexture> secondHalf(strong.begin() + 6, strong.end());
    return {
        {"blended passes", std::to_string(faint) + " passes each under a quarter step", stackBound, flashSide,
         flashSide, [=] { blendedPasses(faintPasses, frame); }, []() -> const char* { return nullptr; }},
        {"blended passes", "12 passes with a flush among them", stackBound, flashSide, flashSide,
         [=] { blendedPasses(strong, frame); },
         [=]() -> const char* {
             blendedPasses(firstHalf, frame);
             glFlush();
             blendedPasses(secondHalf, frame);
             return nullptr;
         }},
    };
}

// Draws every comparison both ways, then reads them back in order. A sum's verdict
// is the first of its comparisons that misses its bound or whose sum declined.
void judge(const std::vector<Comparison>& comparisons, int units, bool framebuffers, SumVerdicts& v)
{
    const ProbeTargets targets(framebuffers, int(comparisons.size()) * 2);
    std::vector<std::vector<uint8_t>> read(comparisons.size() * 2);
    std::vector<const char*> declined(comparisons.size(), nullptr);
    auto drawn = [&](size_t target, const Comparison& c, const auto& draw) {
        targets.begin(int(target));
        plainState(units);
        draw();
        if (!targets.batched())
            read[target] = targets.read(int(target), c.width, c.height);
    };
    for (size_t i = 0; i < comparisons.size(); ++i) {
        const Comparison& c = comparisons[i];
        drawn(2 * i, c, c.literal);
        drawn(2 * i + 1, c, [&] { declined[i] = c.summed(); });
    }
    for (SumVerdict* verdict : {&v.stack, &v.flashes, &v.eightBitPasses})
        *verdict = {true, ""};
    for (size_t i = 0; i < comparisons.size(); ++i) {
        const Comparison& c = comparisons[i];
        const std::string_view sum = c.sum;
        SumVerdict& verdict = sum == "stack" ? v.stack : sum == "flashes" ? v.flashes : v.eightBitPasses;
        if (!verdict.agrees)
            continue;
        if (targets.batched())
            for (size_t k : {2 * i, 2 * i + 1})
                read[k] = targets.read(int(k), c.width, c.height);
        const Difference d = differenceOf(read[2 * i], read[2 * i + 1]);
        if (declined[i])
            verdict = {false, declined[i]};
        else if (!d.within(c.bound))
            verdict = {false, offBy(c.sum, d, c.where)};
    }
}

} // namespace

SumVerdicts probeSums(const SumDrawers& drawers)
{
    const auto started = std::chrono::steady_clock::now();
    SumVerdicts v;
    v.probed = true;
    // No context current (a scripted window): nothing can be drawn, nor summed.
    if (!glGetString(GL_VERSION)) {
        for (SumVerdict* verdict : {&v.stack, &v.flashes, &v.eightBitPasses})
            verdict->why = "no GL context";
        return v;
    }
    {
        KeptState kept;
        // Made and freed while the probe's state holds, so no binding of the caller's is touched.
        const ProbeTextures textures;
        const bool shaders = additiveStackSupport().path == StackPath::shader;
        std::vector<Comparison> comparisons = passComparisons(textures);
        for (Comparison& c : flashComparisons(textures, drawers))
            comparisons.push_back(std::move(c));
        if (shaders)
            for (Comparison& c : stackComparisons(textures, drawers))
                comparisons.push_back(std::move(c));
        judge(comparisons, kept.units, kept.framebuffers, v);
        if (!shaders)
            v.stack = {false, "no shaders"};
    }
    v.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return v;
}
