// The probe's choices and the driver's names put into words.
#include "timeline/SumReport.h"

#include <GL/gl.h>
#include <cstdio>

namespace {

// Puts the driver's strings and a probe's verdicts into text. Every reason shown comes out of the
// verdicts as handed in, while the driver text asks OpenGL itself and so needs a current context.
std::string glText(GLenum name)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null without a current context, and a std::string must not be built from
    // null.
    return text ? text : "(unknown)";
}

std::string layerText(const char* layer, const SumVerdict& v)
{
    return std::string(layer) + (v.agrees ? " summed by shader" : " call by call (" + v.why + ")");
}

} // namespace

std::string glDriverText()
{
    return glText(GL_RENDERER) + ", OpenGL " + glText(GL_VERSION);
}

std::string summedLayersText(const SumVerdicts& sums)
{
    if (!sums.probed)
        return "overlay stack and beat flashes call by call (not probed)";
    char took[48];
    std::snprintf(took, sizeof took, "; probed in %.1f ms", sums.ms);
    std::string text = layerText("overlay stack", sums.stack) + "; " + layerText("beat flashes", sums.flashes);
    if (!sums.eightBitPasses.agrees)
        text += "; no shortcut that rests on 8-bit passes (" + sums.eightBitPasses.why + ")";
    return text + took;
}
