// The test backend: a window system whose display modes, messages, failures and
// clock the test sets, and which records what the window did.
//
//   ScriptedDesktop d;            // one 640x480x32 mode, clock at 0, nothing fails
//   setDesktop(&d);
//   d.modes = {{640, 480, 8, 60}, {1280, 960, 32, 60}};
//   d.postAt(200, msg::keyDown, vk::escape);  // delivered once the clock reaches 200 ms
//   ... run the code under test ...
//   EXPECT_EQ(d.boxes[0].text, "cannot create devicecontext");
//
// There is no real GL behind it: GL calls made directly go nowhere, and the GL
// queries (extension string, texture size, entry points) answer from the script.
#pragma once

#include "platform/Desktop.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Thrown by exitProcess so a test can watch the process end.
struct ScriptedExit {
    int code;
};

class ScriptedDesktop : public Desktop {
public:
    // The script
    std::vector<DisplayMode> modes{{640, 480, 32, 60}}; // enumerated in this order
    std::vector<DisplayMode> refusedModes;              // a change to one of these is a bad mode
    std::optional<DisplayMode> desktopIs{{640, 480, 32, 60}}; // the desktop's own mode; nullopt: not known
    bool modesCanBeSet = true; // false: a desktop where no mode change is real, as on Wayland
    std::vector<DisplayMode> displays{{640, 480, 32, 60}};   // each display's desktop mode, 0 first
    uint32_t now = 0;      // the tick count, ms
    uint32_t tickStep = 0; // added to now after every tickCount read, ms
    uint32_t frameMs = 0;  // added to now by every swapBuffers, ms
    // A display that syncs: a swap interval is taken, and each swap then waits for the
    // refresh (refreshHz, on a grid from 0) `interval` refreshes after the last one.
    bool syncs = false;
    bool swapsWait = true; // false: the interval is taken, yet swaps never wait (an X server without a screen)
    uint32_t refreshHz = 0; // as refreshRate reports it; 0: the display does not say
    struct Failures {
        bool registerClass = false, createWindow = false, deviceContext = false, choosePixelFormat = false,
             setPixelFormat = false, createRenderContext = false, makeCurrent = false, coverDesktop = false;
    } fail;
    std::optional<std::string> extensions{"GL_ARB_multitexture GL_EXT_texture_env_combine"}; // nullopt: no string
    int32_t maxTextureSize = 2048;
    std::set<std::string> unknownProcs{"glMultiTexCoord1dEXT", "glMultiTexCoord4sdARB"}; // answered null

    // A compositor that reports a mode change as made while the window keeps this size
    // (width, height), as through XWayland; unset: the window is what it was placed at.
    std::optional<std::pair<int32_t, int32_t>> windowKeeps;

    std::function<void()> onPeek; // called whenever the window looks for messages, before it does

    // Messages for the window, in order: now, or once the clock reaches atMs.
    void post(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
    void postAt(uint32_t atMs, uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);

    // The record
    std::vector<std::string> log; // every effect in order: "class T.R.O.X", "window 0 0 640 480",
                                  // "style 0x0", "mode 640x480x32", "mode desktop", "cover desktop",
                                  // "place topmost 0 0 640 480", "show", "cursor 1", "box Error: text", "display 1",
                                  // "quit 0", "accel", "accel destroyed", "current", "not current",
                                  // "context deleted", "dc released", "swap", "exit 0"
    struct Box {
        std::string text, title;
        BoxIcon icon;
    };
    std::vector<Box> boxes;
    std::vector<int> quitPosts;
    std::vector<std::optional<DisplayMode>> modeChanges; // nullopt: back to the desktop mode
    struct Placement {
        bool topmost;
        int32_t x, y, width, height;
        uint32_t flags;
    };
    std::vector<Placement> placements;
    int cursorCounter = 0;               // the cursor shows while >= 0 and the shape is not none
    CursorShape cursor = CursorShape::arrow;
    uint32_t style = 0;                  // the window's current style
    WindowRect rect{};                   // the window's outer rectangle; a test may move it
    bool windowAlive = false;            // created and not destroyed
    bool contextCurrent = false;
    int presents = 0;                    // swapBuffers calls
    std::vector<int> swapIntervals;      // as set, in order
    std::vector<uint32_t> presentedAt;   // the clock at each swapBuffers, ms
    int tickReads = 0;
    int waits = 0;                       // waitMessage calls that found nothing waiting
    uint32_t displayUsed = 0;            // as chosen with useDisplay
    std::vector<std::string> procsAsked; // glProcAddress names, in order

    // Desktop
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
    void setCursor(CursorShape shape) override;
    bool drawableSize(WindowHandle window, int32_t& width, int32_t& height) override;
    bool peekMessage(WindowHandle window) override;
    // Moves the clock on to the next timed message, or by the timeout if that is sooner.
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
    bool setsDisplayModes() override { return modesCanBeSet; }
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
    uint32_t refreshRate() override { return refreshHz; }
    void* glProcAddress(const char* name) override;
    const char* glString(uint32_t name) override;
    int32_t glInteger(uint32_t name) override;
    [[noreturn]] void exitProcess(int exitCode) override;

protected:
    void showMessageBox(const char* text, const char* title, BoxIcon icon) override;

private:
    struct Timed {
        uint32_t atMs;
        Message message;
    };
    void deliverDue();
    WindowHandle handle();

    std::deque<Message> queue;
    std::deque<Timed> timed;
    WindowProc proc = nullptr;
    bool classRegistered = false;
    std::vector<Accelerator> accelerators;
    bool acceleratorsAlive = false;
    bool windowMade = false;
};
