// Frames drawn before the show for what they make, not for their pictures.
#define GL_GLEXT_PROTOTYPES 1
#include "timeline/FramePreparation.h"

#include "assets/DemoScene.h"
#include "compose/FlashRhythm.h"
#include "timeline/RenderFrame.h"
#include "timeline/RenderMode.h"
#include "timeline/Schedule.h"
#include "timeline/StackedOverlays.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <set>

namespace {

// 0: nothing fires; 1: one entry, all copies in one pass; n: entries at one alpha,
// a pass a copy; d: alphas differ, drawn quad by quad.
char flashesKind(const ScheduledCall& c)
{
    const FlashRhythm rhythm = flashRhythm(c.value[0], c.value[1]);
    if (rhythm.count <= 1)
        return char('0' + rhythm.count);
    for (int e = 1; e < rhythm.count; ++e)
        if (rhythm.alpha[e] != rhythm.alpha[0])
            return 'd';
    return 'n';
}

void appendStack(const DemoScene& scene, const FramePlan& plan, std::string& shape)
{
    const ScheduledCall* first = plan.begin();
    while (first != plan.end() && first->layer < FrameLayer::imageLayer)
        ++first;
    const ScheduledCall* last = first;
    while (last != plan.end() && last->layer <= FrameLayer::flicker)
        ++last;
    for (const StackProgramKey& key :
         stackProgramsFor(scene, scene.layout(), first, int(last - first), plan.q.beat))
        shape += key.terms + (key.offsets ? "o;" : ";");
}

} // namespace

std::string frameShape(const DemoScene& scene, int32_t ms)
{
    const FramePlan plan = planFrame(ms);
    const bool fast = renderMode() != RenderMode::literal;
    std::string shape;
    const ScheduledCall* previous = nullptr;
    for (const ScheduledCall& c : plan) {
        if (!previous || previous->op != c.op || previous->layer != c.layer) {
            shape += char('a' + int(c.op));
            shape += char('A' + int(c.layer));
        }
        if (fast && c.op == CallOp::beatFlashes)
            shape += flashesKind(c);
        previous = &c;
    }
    // Whether the freeze copy is held changes a copy, not what is compiled.
    shape += '|';
    if (fast)
        appendStack(scene, plan, shape);
    return shape;
}

std::vector<int32_t> frameShapeTimes(const DemoScene& scene, int32_t firstMs, int32_t lastMs)
{
    std::set<std::string> seen;
    std::vector<int32_t> times;
    for (int32_t ms = firstMs; ms <= lastMs; ++ms) {
        if (planFrame(ms).quit)
            continue;
        if (seen.insert(frameShape(scene, ms)).second)
            times.push_back(ms);
    }
    return times;
}

FramePreparation::FramePreparation(DemoScene& scene, int32_t firstMs, int32_t lastMs)
    : scene(scene), times(frameShapeTimes(scene, firstMs, lastMs))
{
}

FramePreparation::~FramePreparation()
{
    if (begun)
        end();
}

bool FramePreparation::step()
{
    if (ended)
        return false;
    if (!begun)
        begin();
    if (next < times.size()) {
        renderFrame(scene, times[next++]);
        return true;
    }
    end();
    return false;
}

void FramePreparation::run()
{
    while (step()) {
    }
}

// Everything a frame may leave changed: the attributes, the client state, the
// matrices, which the attribute stack does not hold, and the program in use.
void FramePreparation::begin()
{
    begun = true;
    GLint unitCount = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &unitCount);
    units = unitCount > 0 ? unitCount : 1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint mode = GL_MODELVIEW, active = GL_TEXTURE0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    matrices.resize(size_t(16 * (2 + units)));
    glGetFloatv(GL_MODELVIEW_MATRIX, &matrices[0]);
    glGetFloatv(GL_PROJECTION_MATRIX, &matrices[16]);
    for (int u = 0; u < units; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glGetFloatv(GL_TEXTURE_MATRIX, &matrices[size_t(16 * (2 + u))]);
    }
    glActiveTexture(GLenum(active));
    glMatrixMode(GLenum(mode));
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Drivers compile for the state a draw is made in, not for the pixels it covers.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
}

void FramePreparation::end()
{
    begun = false;
    ended = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(GLuint(program));
    glPopClientAttrib();
    glPopAttrib();
    GLint mode = GL_MODELVIEW, active = GL_TEXTURE0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&matrices[0]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&matrices[16]);
    glMatrixMode(GL_TEXTURE);
    for (int u = 0; u < units; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glLoadMatrixf(&matrices[size_t(16 * (2 + u))]);
    }
    glActiveTexture(GLenum(active));
    glMatrixMode(GLenum(mode));
    // The only picture a frame hands to the next goes back to the black it was made with.
    if (scene.textures[int(TextureSlot::freezeCopy)])
        scene.texture(TextureSlot::freezeCopy).upload();
}
