// The real backend: one SDL2 window with a GL context, SDL's display modes,
// keyboard and message boxes, and its millisecond ticks.
//
// Implements every Desktop operation. What differs from a desktop with native
// windows: the window's rectangle is its client area; the pixel format is chosen
// when the window is made (closest to double-buffered RGBA with the deepest depth
// buffer); fullscreen is SDL's real display-mode change to the mode asked for, which
// a watcher process undoes if the show dies with it in force, or SDL's desktop
// fullscreen, which changes no mode and leaves the watcher nothing to undo; a message
// box that cannot be shown goes to standard error.
#pragma once

#include "platform/Desktop.h"

#include <deque>
#include <vector>

struct SDL_Window;
union SDL_Event;

struct SdlDesktopOptions {
    // SDL's offscreen video driver: a real GL context and no window on any display,
    // whatever the environment asks for.
    bool offscreen = false;
    // The show's handling of interrupts and terminations (it ends in order on them);
    // off for a program that handles them itself.
    bool showSignals = true;
};


class SdlDesktop : public Desktop {
public:
    explicit SdlDesktop(const SdlDesktopOptions& options = {});
    ~SdlDesktop() override;
    SdlDesktop(const SdlDesktop&) = delete;
    SdlDesktop& operator=(const SdlDesktop&) = delete;

    int showCursor(bool show) override;
    void postQuitMessage(int exitCode) override;
    uint32_t tickCount() override;
    void sleep(uint32_t ms) override;
    bool registerClass(const WindowClass& windowClass) override;
    WindowHandle createWindow(const char* className, const char* title, uint32_t exStyle, uint32_t style,
                              int32_t x, int32_t y, int32_t width, int32_t height,
                              InstanceHandle instance) override;
    uint32_t windowStyle(WindowHandle window) override;
    void setWindowStyle(WindowHandle window, uint32_t style) override;
    WindowRect windowRect(WindowHandle window) override;
    void placeWindow(WindowHandle window, bool topmost, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t flags) override;
    void showWindow(WindowHandle window) override;
    void setFocus(WindowHandle window) override;
    bool drawableSize(WindowHandle window, int32_t& width, int32_t& height) override;
    void setCursor(CursorShape shape) override;
    bool peekMessage(WindowHandle window) override;
    void waitMessage(uint32_t timeoutMs) override;
    bool takeMessage(Message& message) override;
    bool translateAccelerator(WindowHandle window, AccelTable table, const Message& message) override;
    intptr_t dispatchMessage(const Message& message) override;
    intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    AccelTable createAcceleratorTable(const Accelerator* entries, int count) override;
    void destroyAcceleratorTable(AccelTable table) override;
    bool enumDisplayMode(uint32_t index, DisplayMode& mode) override;
    int32_t changeDisplayMode(const DisplayMode* mode, uint32_t flags) override;
    bool desktopMode(DisplayMode& mode) override;
    bool coverDesktop(WindowHandle window) override;
    bool setsDisplayModes() override;
    uint32_t displayCount() override;
    bool displayDesktopMode(uint32_t display, DisplayMode& mode) override;
    void useDisplay(uint32_t display) override;
    DeviceContext deviceContext(WindowHandle window) override;
    int choosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) override;
    bool setPixelFormat(DeviceContext dc, int format, const PixelFormatRequest& request) override;
    RenderContext createRenderContext(DeviceContext dc) override;
    bool makeCurrent(DeviceContext dc, RenderContext rc) override;
    void deleteRenderContext(RenderContext rc) override;
    void releaseDeviceContext(WindowHandle window, DeviceContext dc) override;
    void swapBuffers(DeviceContext dc) override;
    bool setSwapInterval(int interval) override;
    uint32_t refreshRate() override;
    void* glProcAddress(const char* name) override;
    const char* glString(uint32_t name) override;
    int32_t glInteger(uint32_t name) override;
    [[noreturn]] void exitProcess(int exitCode) override;

    bool videoReady() const { return videoStarted; }

protected:
    void showMessageBox(const char* text, const char* title, BoxIcon icon) override;

private:
    WindowHandle handle() const;
    SDL_Window* windowOf(WindowHandle window) const;
    SDL_Window* makeGlWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    void applyCursor();
    bool boxShown(const char* title, const char* text);
    void applyStyle();
    void collectEvents();
    void translateEvent(const SDL_Event& event);
    void queueForWindow(uint32_t id, uintptr_t wParam, intptr_t lParam);

    bool videoStarted = false;
    int display = 0; // SDL's index of the display the window goes on
    SDL_Window* window = nullptr;
    bool windowAlive = false;
    uint32_t style = 0;
    bool fullscreen = false;
    int cursorCounter = 0;
    CursorShape cursor = CursorShape::arrow;
    WindowClass windowClass{};
    bool classRegistered = false;
    std::vector<Accelerator> accelerators;
    bool acceleratorsAlive = false;
    std::deque<Message> queue;
    void* glContext = nullptr;
};
