// Framebuffer objects for the frame drawn below the output's scale and for carrying
// render targets over to a new size.
#define GL_GLEXT_PROTOTYPES 1
#include "assets/FrameTarget.h"

#include "assets/Texture.h"
#include "platform/GlWindow.h"

#include <GL/glext.h>
#include <algorithm>

namespace {

// The window's framebuffer: the target matches its bits, so a frame drawn into the
// target is the very frame the window would have held.
GLenum windowColourFormat()
{
    GLint alpha = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    return alpha > 0 ? GL_RGBA8 : GL_RGB8;
}

GLenum windowDepthFormat()
{
    GLint bits = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    if (stencil > 0)
        return GL_DEPTH24_STENCIL8;
    return bits <= 16 ? GL_DEPTH_COMPONENT16 : bits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

// Restores the framebuffers bound before, whatever the scaling between did.
class BoundFramebuffers {
public:
    BoundFramebuffers()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    }
    ~BoundFramebuffers()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    }
    BoundFramebuffers(const BoundFramebuffers&) = delete;
    BoundFramebuffers& operator=(const BoundFramebuffers&) = delete;

private:
    GLint draw = 0, read = 0;
};

// A scissor would cut the scaled picture short; it is off for the blit and restored.
void blitScaled(const PixelRect& from, const PixelRect& to)
{
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // At one pixel for one a copy: filtering would only add the rounding of its weights.
    const bool same = from.width == to.width && from.height == to.height;
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                      to.y + to.height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

// Mesa keeps a window's rows top first and rasterizes it upside down from how it draws
// into framebuffer objects, so triangle edges and interpolation would round otherwise
// in a target than in the window. Where it offers, the target is kept the window's way.
void flipLikeTheWindow()
{
    const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (names && extensionListHas(names, "GL_MESA_framebuffer_flip_y"))
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
}

// The filter reads half a pixel past the band's edges: the rows and columns around it
// in the bound framebuffer (width x height) take the band's own edges, so the band
// scales as if clamped at its edges rather than blending in what lies beside it.
void repeatEdges(const PixelRect& band, int width, int height)
{
    const int right = band.x + band.width, top = band.y + band.height;
    // Rows first; the columns then take the corners with them.
    const int low = std::max(band.y - 1, 0), high = std::min(top + 1, height);
    const PixelRect edges[][2] = {
        {{band.x, band.y, band.width, 1}, {band.x, band.y - 1, band.width, 1}},
        {{band.x, top - 1, band.width, 1}, {band.x, top, band.width, 1}},
        {{band.x, low, 1, high - low}, {band.x - 1, low, 1, high - low}},
        {{right - 1, low, 1, high - low}, {right, low, 1, high - low}},
    };
    for (const auto& [from, to] : edges)
        if (to.x >= 0 && to.y >= 0 && to.x + to.width <= width && to.y + to.height <= height)
            blitScaled(from, to);
}

// Black behind the band: the whole window cleared once, the scaled picture then drawn
// over its part. Clearing only the bars, scissored, left them uncleared on zink, whose
// window scissor does not land where a framebuffer object's does. The clear colour is
// the frame's own black, which the composition left set.
void clearWindow()
{
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

} // namespace

FrameTarget::~FrameTarget()
{
    release();
}

bool FrameTarget::make(int width, int height)
{
    release();
    BoundFramebuffers bound;
    const GLenum colourFormat = windowColourFormat(), depthFormat = windowDepthFormat();
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, width, height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const GLenum attachment = depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
    flipLikeTheWindow();
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
        release();
    this->width = complete ? width : 0;
    this->height = complete ? height : 0;
    return complete;
}

void FrameTarget::release()
{
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    if (colour)
        glDeleteRenderbuffers(1, &colour);
    framebuffer = depth = colour = 0;
    width = height = 0;
}

void FrameTarget::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void FrameTarget::show(const PixelRect& band, const PixelRect& shown) const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    repeatEdges(band, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    clearWindow();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    blitScaled(band, shown);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool drawScaledInto(const Texture& from, const PixelRect& fromRect, const Texture& to, const PixelRect& toRect)
{
    if (!from.uploaded || !to.uploaded)
        return false;
    BoundFramebuffers bound;
    GLuint names[2] = {0, 0};
    glGenFramebuffers(2, names);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, names[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.glName, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, names[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to.glName, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE
        && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The old texture goes after this, so its edges may be repeated in place.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, names[0]);
        repeatEdges(fromRect, from.width, from.height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, names[1]);
        blitScaled(fromRect, toRect);
    }
    glDeleteFramebuffers(2, names);
    return complete;
}
