// The window's GL side: context creation and initial state, the extension check
// and entry points, frame presentation, release and the fatal-error report.
#include "platform/GlWindow.h"

#include <cstring>

namespace {

// Wishes only: the backend takes the closest format the driver offers.
constexpr PixelFormatRequest pixelFormatRequest{true, true, 32, 32, 32, 32, 32};

template <typename Proc>
void fetch(Proc& field, const char* name)
{
    // The cast takes its type from the field passed in, so each entry point is converted to the
    // type it was declared with.
    field = reinterpret_cast<Proc>(desktop().glProcAddress(name));
}

} // namespace

// The names array and the fetches in loadExtensions() expand the same TROX_GL_ENTRY_POINTS list,
// so an entry added there reaches both.
#define TROX_GL_ENTRY_POINT_NAME(type, name) #name,
const char* const glWindowExtensionNames[glEntryPointCount] = {TROX_GL_ENTRY_POINTS(TROX_GL_ENTRY_POINT_NAME)};
#undef TROX_GL_ENTRY_POINT_NAME

// The order is fixed: the pixel format must be set on the device context before a render context
// is made from it, and that context must be current before the first gl call below.
void GlWindow::createContext(int32_t w, int32_t h)
{
    deviceContext = desktop().deviceContext(hwnd);
    if (!deviceContext)
        fatalError("cannot create devicecontext");
    int format = desktop().choosePixelFormat(deviceContext, pixelFormatRequest);
    if (format == 0)
        fatalError("no suitable pixelformat");
    if (!desktop().setPixelFormat(deviceContext, format, pixelFormatRequest))
        fatalError("cannot set pixelformat");
    renderContext = desktop().createRenderContext(deviceContext);
    if (!renderContext)
        fatalError("no rendering context");
    if (!desktop().makeCurrent(deviceContext, renderContext))
        fatalError("cannot activate glrc");

    // The window has been hidden until now, so it appears only after the context calls.
    desktop().showWindow(hwnd);
    desktop().setFocus(hwnd);

    glEnable(GL_TEXTURE_2D);
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setViewport(w, h);
}

bool GlWindow::loadExtensions()
{
    multitextureSupported =
        hasExtension("GL_ARB_multitexture") && hasExtension("GL_EXT_texture_env_combine") ? 1 : 0;
    maxTextureSize = desktop().glInteger(GL_MAX_TEXTURE_SIZE);
    if (maxTextureSize < 512)
        fatalError("support for atleast 512*512 resolution textures required");

// Each listed name is both the field to fill and the string to look up, and the lookup needs the
// context from createContext() to be current.
#define TROX_GL_ENTRY_POINT_FETCH(type, name) fetch(name, #name);
    TROX_GL_ENTRY_POINTS(TROX_GL_ENTRY_POINT_FETCH)
#undef TROX_GL_ENTRY_POINT_FETCH

    // The effects switch texture units through this entry point without asking;
    // without it the show must not start drawing.
    if (!multitextureSupported || !glActiveTextureARB)
        fatalError("support for GL_ARB_multitexture and GL_EXT_texture_env_combine required");
    return true;
}

// Finds name only as a whole word: for "GL_foo" in "GL_foobar GL_foo" the first hit is followed by
// 'b' and rejected, the second ends the list and counts. A name holding a space is refused, as it
// could match across two neighbouring words.
bool extensionListHas(const char* list, const char* name)
{
    if (!list || !name || !*name || std::strchr(name, ' '))
        return false;
    const size_t length = std::strlen(name);
    for (const char* start = list;;) {
        const char* found = std::strstr(start, name);
        if (!found)
            return false;
        const char* end = found + length;
        // A word starts the list or follows a space; the end of an earlier, longer
        // name ("GL_fooGL_foo") does not start one.
        if ((found == list || found[-1] == ' ') && (*end == ' ' || *end == '\0'))
            return true;
        // Skipping the whole hit loses nothing: name holds no space, so no other word can start
        // inside it.
        start = end;
    }
}

bool GlWindow::hasExtension(const char* name)
{
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    return extensionListHas(desktop().glString(GL_EXTENSIONS), name);
}

void GlWindow::present()
{
    // Waits until the frame's drawing is complete before the buffers are swapped.
    glFinish();
    glFlush();
    desktop().swapBuffers(deviceContext);
}

bool GlWindow::setSwapInterval(int interval)
{
    return renderContext && desktop().setSwapInterval(interval);
}

uint32_t GlWindow::refreshRate() const
{
    return desktop().refreshRate();
}

// Copes with a half-made context and with repeated calls: the handles are nulled at the end, so a
// second call returns before raising the cursor's display counter again. The context is unbound
// before it is deleted, and deleted before its device context is released.
void GlWindow::releaseContext()
{
    if (!renderContext && !deviceContext)
        return;
    desktop().showCursor(true);
    desktop().makeCurrent(nullptr, nullptr);
    if (renderContext)
        desktop().deleteRenderContext(renderContext);
    if (deviceContext)
        desktop().releaseDeviceContext(hwnd, deviceContext);
    renderContext = nullptr;
    deviceContext = nullptr;
}

void GlWindow::fatalError(RefString message)
{
    shutdown();
    desktop().showCursor(true);
    desktop().messageBox(message.cStr(), "Error", BoxIcon::error);
    // The quit message carries 0; the failure shows in desktop().errorReports(), which counts the
    // box above.
    desktop().postQuitMessage(0);
}
