// The GL driver the tests draw on, read from the renderer string.
#include "tests/support/GlDriver.h"

#include "tests/support/HeadlessGl.h"

#include <GL/gl.h>
#include <SDL.h>

std::string glRenderer()
{
    if (!SDL_GL_GetCurrentContext()) {
        // Never torn down: unloading the driver would hide its allocations from the leak checker.
        static HeadlessGl* asked = new HeadlessGl(16, 16);
        if (!asked->ok())
            return "";
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

bool drawsWithLlvmpipe(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos;
}
