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
    field = reinterpret_cast<Proc>(desktop().glProcAddress(name));
}

} // namespace

const char* const glWindowExtensionNames[34] = {
    "glMultiTexCoord1dEXT",  "glMultiTexCoord1dvARB", "glMultiTexCoord1fARB",  "glMultiTexCoord1fvARB",
    "glMultiTexCoord1iARB",  "glMultiTexCoord1ivARB", "glMultiTexCoord1sARB",  "glMultiTexCoord1svARB",
    "glMultiTexCoord2dARB",  "glMultiTexCoord2dvARB", "glMultiTexCoord2fARB",  "glMultiTexCoord2fvARB",
    "glMultiTexCoord2iARB",  "glMultiTexCoord2ivARB", "glMultiTexCoord2sARB",  "glMultiTexCoord2svARB",
    "glMultiTexCoord3dARB",  "glMultiTexCoord3dvARB", "glMultiTexCoord3fARB",  "glMultiTexCoord3fvARB",
    "glMultiTexCoord3iARB",  "glMultiTexCoord3ivARB", "glMultiTexCoord3sARB",  "glMultiTexCoord3svARB",
    "glMultiTexCoord4dARB",  "glMultiTexCoord4dvARB", "glMultiTexCoord4fARB",  "glMultiTexCoord4fvARB",
    "glMultiTexCoord4iARB",  "glMultiTexCoord4ivARB", "glMultiTexCoord4sdARB", "glMultiTexCoord4svARB",
    "glActiveTextureARB",    "glClientActiveTextureARB",
};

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

    fetch(glMultiTexCoord1dEXT, glWindowExtensionNames[0]);
    fetch(glMultiTexCoord1dvARB, glWindowExtensionNames[1]);
    fetch(glMultiTexCoord1fARB, glWindowExtensionNames[2]);
    fetch(glMultiTexCoord1fvARB, glWindowExtensionNames[3]);
    fetch(glMultiTexCoord1iARB, glWindowExtensionNames[4]);
    fetch(glMultiTexCoord1ivARB, glWindowExtensionNames[5]);
    fetch(glMultiTexCoord1sARB, glWindowExtensionNames[6]);
    fetch(glMultiTexCoord1svARB, glWindowExtensionNames[7]);
    fetch(glMultiTexCoord2dARB, glWindowExtensionNames[8]);
    fetch(glMultiTexCoord2dvARB, glWindowExtensionNames[9]);
    fetch(glMultiTexCoord2fARB, glWindowExtensionNames[10]);
    fetch(glMultiTexCoord2fvARB, glWindowExtensionNames[11]);
    fetch(glMultiTexCoord2iARB, glWindowExtensionNames[12]);
    fetch(glMultiTexCoord2ivARB, glWindowExtensionNames[13]);
    fetch(glMultiTexCoord2sARB, glWindowExtensionNames[14]);
    fetch(glMultiTexCoord2svARB, glWindowExtensionNames[15]);
    fetch(glMultiTexCoord3dARB, glWindowExtensionNames[16]);
    fetch(glMultiTexCoord3dvARB, glWindowExtensionNames[17]);
    fetch(glMultiTexCoord3fARB, glWindowExtensionNames[18]);
    fetch(glMultiTexCoord3fvARB, glWindowExtensionNames[19]);
    fetch(glMultiTexCoord3iARB, glWindowExtensionNames[20]);
    fetch(glMultiTexCoord3ivARB, glWindowExtensionNames[21]);
    fetch(glMultiTexCoord3sARB, glWindowExtensionNames[22]);
    fetch(glMultiTexCoord3svARB, glWindowExtensionNames[23]);
    fetch(glMultiTexCoord4dARB, glWindowExtensionNames[24]);
    fetch(glMultiTexCoord4dvARB, glWindowExtensionNames[25]);
    fetch(glMultiTexCoord4fARB, glWindowExtensionNames[26]);
    fetch(glMultiTexCoord4fvARB, glWindowExtensionNames[27]);
    fetch(glMultiTexCoord4iARB, glWindowExtensionNames[28]);
    fetch(glMultiTexCoord4ivARB, glWindowExtensionNames[29]);
    fetch(glMultiTexCoord4sdARB, glWindowExtensionNames[30]);
    fetch(glMultiTexCoord4svARB, glWindowExtensionNames[31]);
    fetch(glActiveTextureARB, glWindowExtensionNames[32]);
    fetch(glClientActiveTextureARB, glWindowExtensionNames[33]);

    // The effects switch texture units through this entry point without asking;
    // without it the show must not start drawing.
    if (!multitextureSupported || !glActiveTextureARB)
        fatalError("support for GL_ARB_multitexture and GL_EXT_texture_env_combine required");
    return true;
}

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
    glFinish();
    glFlush();
    desktop().swapBuffers(deviceContext);
}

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
    desktop().postQuitMessage(0);
}
