// The real backend's window, display modes, cursor, message boxes, clock and GL context.
#include "platform/sdl/SdlDesktop.h"

#include "platform/SystemDesktop.h"

#include "platform/sdl/BoxRoute.h"
#include "platform/sdl/ModeWatcher.h"
#include "platform/sdl/SdlSignals.h"
#include "platform/SoftwareGlThreads.h"
#include "platform/sdl/TextWindow.h"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t thickFrameStyle = 0x00040000; // the user may resize the window

char deviceTag, accelTag;

struct FormatWish {
    int colourBits, alphaBits, depthBits;
};

// Tried in order; the first the driver can give is the window's format.
constexpr FormatWish formatWishes[] = {
    {8, 8, 32}, {8, 8, 24}, {8, 0, 24}, {8, 8, 16}, {8, 0, 16}, {5, 0, 16}, {1, 0, 0},
};

} // namespace

SdlDesktop::SdlDesktop(const SdlDesktopOptions& options)
{
    // Before SDL starts any thread: the watcher is a fork of this process. Offscreen
    // there is no desktop mode to put back.
    if (!options.offscreen)
        startModeWatcher();
    // Read by the software rasterizer when SDL loads the GL driver.
    chooseSoftwareGlThreads();
    // Interrupts and terminations are ours to handle: the show ends in order on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only over the environment's choice, and only for this start: a later backend in
    // the same process chooses again.
    if (options.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    videoStarted = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
    if (options.offscreen)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (options.showSignals)
        installSignalGuards();
}

SdlDesktop::~SdlDesktop()
{
    if (glContext)
        SDL_GL_DeleteContext(glContext);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
    noteShowModeInForce(false);
}

WindowHandle SdlDesktop::handle() const
{
    return reinterpret_cast<WindowHandle>(window);
}

SDL_Window* SdlDesktop::windowOf(WindowHandle w) const
{
    return w && reinterpret_cast<SDL_Window*>(w) == window ? window : nullptr;
}

int SdlDesktop::showCursor(bool show)
{
    cursorCounter += show ? 1 : -1;
    applyCursor();
    return cursorCounter;
}

void SdlDesktop::setCursor(CursorShape shape)
{
    cursor = shape;
    applyCursor();
}

void SdlDesktop::applyCursor()
{
    if (!videoStarted)
        return;
    if (cursor == CursorShape::arrow)
        SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(cursorCounter >= 0 && cursor != CursorShape::none ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDesktop::showMessageBox(const char* text, const char* title, BoxIcon)
{
    // Without any display the box cannot appear, and a process asked to end must not
    // wait for a click; the text must not be lost either way.
    if (!closingSignalArrived() && boxShown(title, text))
        return;
    std::fprintf(stderr, "%s: %s\n", title, text);
}

bool SdlDesktop::boxShown(const char* title, const char* text)
{
    switch (displayForBox()) {
    case BoxDisplay::x11:
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0)
            return true;
        break;
    case BoxDisplay::wayland:
        if (showZenityBox(title, text))
            return true;
        break;
    case BoxDisplay::none:
        return false;
    }
    // A display is there but no box appeared on it (no zenity, no font for SDL's own
    // box): a window of ours says it, where SDL can open windows on that display.
    const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return false;
    return showTextWindow(title, text);
}

void SdlDesktop::postQuitMessage(int exitCode)
{
    queue.push_back(Message{nullptr, msg::quit, uintptr_t(exitCode), 0});
}

uint32_t SdlDesktop::tickCount()
{
    return SDL_GetTicks();
}

void SdlDesktop::sleep(uint32_t ms)
{
    SDL_Delay(ms);
}

bool SdlDesktop::registerClass(const WindowClass& wc)
{
    if (!videoStarted || classRegistered || !wc.proc)
        return false;
    windowClass = wc;
    cursor = wc.arrowCursor ? CursorShape::arrow : CursorShape::none;
    classRegistered = true;
    return true;
}

SDL_Window* SdlDesktop::makeGlWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t flags)
{
    for (const FormatWish& wish : formatWishes) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, wish.colourBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, wish.colourBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, wish.colourBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, wish.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, wish.depthBits);
        if (SDL_Window* made = SDL_CreateWindow(title, x, y, width, height, flags))
            return made;
    }
    return nullptr;
}

WindowHandle SdlDesktop::createWindow(const char* className, const char* title, uint32_t exStyle,
                                      uint32_t windowStyle, int32_t x, int32_t y, int32_t width, int32_t height,
                                      InstanceHandle)
{
    if (!classRegistered || window || SDL_strcmp(className, windowClass.name) != 0)
        return nullptr;
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (windowStyle & thickFrameStyle)
        flags |= SDL_WINDOW_RESIZABLE;
    if (exStyle & ws::exTopmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Coordinates are the chosen display's, as the show's placements are the primary's.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
        x += bounds.x;
        y += bounds.y;
    }
    window = makeGlWindow(title, x, y, width, height, flags);
    if (!window)
        return nullptr;
    windowAlive = true;
    style = windowStyle;
    return handle();
}

uint32_t SdlDesktop::windowStyle(WindowHandle w)
{
    return windowOf(w) ? style : 0;
}

void SdlDesktop::setWindowStyle(WindowHandle w, uint32_t newStyle)
{
    if (!windowOf(w))
        return;
    style = newStyle;
    applyStyle();
}

void SdlDesktop::applyStyle()
{
    // SDL ignores frame changes of a fullscreen window; they are made on leaving it.
    if (fullscreen)
        return;
    SDL_SetWindowBordered(window, style != 0 ? SDL_TRUE : SDL_FALSE);
    // No frame is the style of a window about to cover the screen, where being
    // resizable means nothing; and some compositors keep a window made fixed-size just
    // before that at its old size when it covers the screen.
    if (style != 0)
        SDL_SetWindowResizable(window, (style & thickFrameStyle) ? SDL_TRUE : SDL_FALSE);
}

WindowRect SdlDesktop::windowRect(WindowHandle w)
{
    if (!windowOf(w))
        return WindowRect{};
    int x, y, width, height;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    return WindowRect{x, y, x + width, y + height};
}

void SdlDesktop::placeWindow(WindowHandle w, bool topmost, int32_t x, int32_t y, int32_t width, int32_t height,
                             uint32_t flags)
{
    if (!windowOf(w))
        return;
    SDL_SetWindowAlwaysOnTop(window, topmost ? SDL_TRUE : SDL_FALSE);
    // A fullscreen window covers the display mode it was given; only a window is sized.
    if (!fullscreen) {
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, x, y);
    }
    if (flags & swp::showWindow)
        SDL_ShowWindow(window);
    // As a native placement would: the window hears its drawable size, and the
    // pointer now over it takes the cursor of the new mode.
    int drawableWidth, drawableHeight;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    queueForWindow(msg::size, 0,
                   intptr_t((uint32_t(drawableHeight) & 0xFFFF) << 16 | (uint32_t(drawableWidth) & 0xFFFF)));
    queueForWindow(msg::setCursor, 0, 0);
}

bool SdlDesktop::drawableSize(WindowHandle w, int32_t& width, int32_t& height)
{
    if (!windowOf(w))
        return false;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    width = drawableWidth;
    height = drawableHeight;
    return drawableWidth > 0 && drawableHeight > 0;
}

void SdlDesktop::showWindow(WindowHandle w)
{
    if (windowOf(w))
        SDL_ShowWindow(window);
}

void SdlDesktop::setFocus(WindowHandle w)
{
    if (!windowOf(w))
        return;
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

AccelTable SdlDesktop::createAcceleratorTable(const Accelerator* entries, int count)
{
    accelerators.assign(entries, entries + count);
    acceleratorsAlive = true;
    return reinterpret_cast<AccelTable>(&accelTag);
}

void SdlDesktop::destroyAcceleratorTable(AccelTable)
{
    acceleratorsAlive = false;
    accelerators.clear();
}

bool SdlDesktop::enumDisplayMode(uint32_t index, DisplayMode& mode)
{
    SDL_DisplayMode sdlMode;
    if (!videoStarted || index >= uint32_t(std::max(SDL_GetNumDisplayModes(display), 0))
        || SDL_GetDisplayMode(display, int(index), &sdlMode) != 0)
        return false;
    mode = DisplayMode{uint32_t(sdlMode.w), uint32_t(sdlMode.h), SDL_BITSPERPIXEL(sdlMode.format),
                       uint32_t(sdlMode.refresh_rate)};
    return true;
}

int32_t SdlDesktop::changeDisplayMode(const DisplayMode* mode, uint32_t)
{
    if (!window)
        return mode ? cds::badMode : cds::successful;
    if (!mode) {
        if (fullscreen) {
            SDL_SetWindowFullscreen(window, 0);
            fullscreen = false;
            noteShowModeInForce(false);
            applyStyle();
        }
        return cds::successful;
    }
    SDL_DisplayMode sdlMode;
    for (int index = 0; SDL_GetDisplayMode(display, index, &sdlMode) == 0; ++index) {
        if (uint32_t(sdlMode.w) != mode->width || uint32_t(sdlMode.h) != mode->height
            || SDL_BITSPERPIXEL(sdlMode.format) != mode->bitsPerPixel
            || uint32_t(sdlMode.refresh_rate) != mode->refreshHz)
            continue;
        // Noted before the change, so that one cut short is undone too.
        noteShowModeInForce(true);
        if (SDL_SetWindowDisplayMode(window, &sdlMode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            noteShowModeInForce(fullscreen);
            return cds::badMode;
        }
        fullscreen = true;
        return cds::successful;
    }
    return cds::badMode;
}

bool SdlDesktop::desktopMode(DisplayMode& mode)
{
    if (!videoStarted)
        return false;
    // The display the window is on, which is the one it would cover.
    const int on = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : display;
    return displayDesktopMode(uint32_t(on), mode);
}

uint32_t SdlDesktop::displayCount()
{
    return videoStarted ? uint32_t(std::max(SDL_GetNumVideoDisplays(), 0)) : 0;
}

bool SdlDesktop::displayDesktopMode(uint32_t index, DisplayMode& mode)
{
    SDL_DisplayMode sdlMode;
    if (!videoStarted || index >= displayCount() || SDL_GetDesktopDisplayMode(int(index), &sdlMode) != 0
        || sdlMode.w <= 0 || sdlMode.h <= 0)
        return false;
    mode = DisplayMode{uint32_t(sdlMode.w), uint32_t(sdlMode.h), SDL_BITSPERPIXEL(sdlMode.format),
                       uint32_t(sdlMode.refresh_rate)};
    return true;
}

void SdlDesktop::useDisplay(uint32_t index)
{
    display = int(index);
}

std::vector<DisplayMode> connectedDisplays()
{
    std::vector<DisplayMode> found;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return found;
    SDL_DisplayMode sdlMode;
    for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index)
        if (SDL_GetDesktopDisplayMode(index, &sdlMode) == 0)
            found.push_back(DisplayMode{uint32_t(sdlMode.w), uint32_t(sdlMode.h), SDL_BITSPERPIXEL(sdlMode.format),
                                        uint32_t(sdlMode.refresh_rate)});
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

bool SdlDesktop::coverDesktop(WindowHandle w)
{
    if (!windowOf(w))
        return false;
    // A window manager makes the window cover the display; without one it stays as it
    // was placed, so it is placed over the display first.
    SDL_Rect bounds;
    if (!fullscreen && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) == 0) {
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    }
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    // No mode of the show's is in force, so the watcher is not told of one.
    fullscreen = true;
    return true;
}

bool SdlDesktop::setsDisplayModes()
{
    // SDL's Wayland driver offers modes but shows them by scaling the window to the
    // output, unevenly when the shapes differ.
    const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return !driver || std::strcmp(driver, "wayland") != 0;
}

DeviceContext SdlDesktop::deviceContext(WindowHandle w)
{
    return windowOf(w) ? reinterpret_cast<DeviceContext>(&deviceTag) : nullptr;
}

int SdlDesktop::choosePixelFormat(DeviceContext dc, const PixelFormatRequest&)
{
    // The closest format was chosen when the window was made; it is the only one.
    return dc && window ? 1 : 0;
}

bool SdlDesktop::setPixelFormat(DeviceContext dc, int format, const PixelFormatRequest&)
{
    return dc && window && format == 1;
}

RenderContext SdlDesktop::createRenderContext(DeviceContext dc)
{
    if (!dc || !window || glContext)
        return nullptr;
    glContext = SDL_GL_CreateContext(window);
    return static_cast<RenderContext>(glContext);
}

bool SdlDesktop::makeCurrent(DeviceContext dc, RenderContext rc)
{
    if (!rc)
        return SDL_GL_MakeCurrent(window, nullptr) == 0;
    return dc && window && rc == glContext && SDL_GL_MakeCurrent(window, glContext) == 0;
}

void SdlDesktop::deleteRenderContext(RenderContext rc)
{
    if (rc && rc == glContext) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
}

void SdlDesktop::releaseDeviceContext(WindowHandle, DeviceContext)
{
    // The window is the drawing surface here: there is nothing apart from it to release.
}

void SdlDesktop::swapBuffers(DeviceContext dc)
{
    if (dc && window && glContext)
        SDL_GL_SwapWindow(window);
}

bool SdlDesktop::setSwapInterval(int interval)
{
    return glContext && SDL_GL_SetSwapInterval(interval) == 0;
}

uint32_t SdlDesktop::refreshRate()
{
    SDL_DisplayMode mode;
    const int on = window ? SDL_GetWindowDisplayIndex(window) : display;
    if (!videoStarted || on < 0 || SDL_GetCurrentDisplayMode(on, &mode) != 0 || mode.refresh_rate <= 0)
        return 0;
    return uint32_t(mode.refresh_rate);
}

void* SdlDesktop::glProcAddress(const char* name)
{
    return glContext ? SDL_GL_GetProcAddress(name) : nullptr;
}

const char* SdlDesktop::glString(uint32_t name)
{
    return glContext ? reinterpret_cast<const char*>(glGetString(name)) : nullptr;
}

int32_t SdlDesktop::glInteger(uint32_t name)
{
    GLint value = 0;
    if (glContext)
        glGetIntegerv(name, &value);
    return value;
}

void SdlDesktop::exitProcess(int exitCode)
{
    SDL_Quit();
    noteShowModeInForce(false);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
