// The reduction chain: copied out of the window as the show draws it, or drawn
// straight into the textures where the frame may and the driver can.
#define GL_GLEXT_PROTOTYPES 1
#include "timeline/ReductionChain.h"

#include "assets/DemoScene.h"
#include "compose/Overlays.h"
#include "platform/GlWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Draws into one texture after another through a framebuffer object, instead of into
// the window and copying from it: a software renderer then skips the copies and the
// waits for its threads before each. The frame's own framebuffer (the window's, or the
// target it is drawn in) is bound again at the end.
class TextureDrawing {
public:
    TextureDrawing()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        glGenFramebuffers(1, &name);
    }
    ~TextureDrawing()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frame));
        glDeleteFramebuffers(1, &name);
    }
    TextureDrawing(const TextureDrawing&) = delete;
    TextureDrawing& operator=(const TextureDrawing&) = delete;

    // False when the driver cannot draw into this texture; nothing is bound then.
    bool into(GLuint texture)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            return true;
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frame));
        return false;
    }

private:
    GLuint name = 0;
    GLint frame = 0;
};

// Slots 4-9 drawn side by side from slot 3 into the bound framebuffer, after the depth
// state the frame sets before them, and copied after: a software renderer waits for
// its threads at each copy that follows a draw. Each lies at a multiple of its own
// size, where every interpolated coordinate, so every texel, comes out exactly as at
// the origin.
void reductionsSideBySide(DemoScene& scene)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    for (int k = 7, x = 0; k >= 2; x += 1 << k, --k)
        blitTexture(1 << k, 1 << k, scene.texture(TextureSlot::reduction256), x);
    for (int k = 7, x = 0, slot = int(TextureSlot::reduction128); k >= 2; x += 1 << k, --k, ++slot)
        scene.texture(TextureSlot(slot)).copyFromFramebuffer(x);
}

// One texture the reductions are drawn into side by side (252 x 128 of it), then
// copied out of: one batch of drawing for all six instead of one per texture, and
// copies between textures of one format are plain memory copies. Made at first use,
// for the process's one context.
GLuint reductionSheet()
{
    static const GLuint name = [] {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }();
    return name;
}

// Slot 3 drawn straight into its texture at the origin, as the copy takes it, and the
// reductions into the sheet as into the window; the window keeps the pass, which the
// composition clears.
const char* reductionsDrawnInto(DemoScene& scene)
{
    if (!textureTargetsAvailable())
        return "no framebuffer objects";
    TextureDrawing drawing;
    if (!drawing.into(scene.texture(TextureSlot::reduction256).glName))
        return "target not drawable";
    blitTexture(256, 256, scene.texture(TextureSlot::passCopy));
    if (!drawing.into(reductionSheet()))
        return "target not drawable";
    reductionsSideBySide(scene);
    return nullptr;
}

} // namespace

bool textureTargetsAvailable()
{
    static const bool has = [] {
        const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return extensionListHas(names, "GL_ARB_framebuffer_object");
    }();
    return has;
}

const char* reductionChain(DemoScene& scene, const FramePaths& paths)
{
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    scene.texture(TextureSlot::passCopy).copyFromFramebuffer();
    const char* why = paths.drawIntoTargets ? reductionsDrawnInto(scene) : "";
    if (!why)
        return nullptr;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 256, 256);
    blitTexture(256, 256, scene.texture(TextureSlot::passCopy));
    scene.texture(TextureSlot::reduction256).copyFromFramebuffer();
    reductionsSideBySide(scene);
    return why;
}
