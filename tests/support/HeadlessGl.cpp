// Headless GL for tests: an offscreen SDL window with a compatibility context.
#include "tests/support/HeadlessGl.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Under zink, lavapipe may still be compiling shaders on its queue thread when a test
// program exits, and the libraries torn down under it crash or hang the exit after every
// test has run (about one run in two), even with the context finished or deleted first.
// There the program ends as soon as its results are written.
class EndOnceReported : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        std::fflush(nullptr);
        std::_Exit(unit.Passed() ? 0 : 1);
    }
};

void endOnceReportedUnderZink()
{
    static bool added = false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (added || !renderer || std::strncmp(renderer, "zink", 4) != 0)
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOnceReported);
    added = true;
}

} // namespace

HeadlessGl::HeadlessGl(int w, int h) : width(w), height(h)
{
    if (!std::getenv("SDL_VIDEODRIVER"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = "SDL video did not start";
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        why = "no window";
        return;
    }
    context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
    if (!context) {
        why = "no GL context";
        return;
    }
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context);
    glViewport(0, 0, w, h);
    endOnceReportedUnderZink();
}

HeadlessGl::~HeadlessGl()
{
    // Either handle may be null after a failed construction. The context goes before the window it
    // was made for.
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<uint8_t> HeadlessGl::readPixels(int x, int y, int w, int h) const
{
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void* HeadlessGl::procAddress(const char* name) const
{
    return SDL_GL_GetProcAddress(name);
}
