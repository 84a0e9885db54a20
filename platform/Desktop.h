// The small window-system interface the show is written against, standing in for
// the desktop's window, message, display-mode, cursor, message-box, GL-context and
// tick services. Backends: sdl/ (the real one) and scripted/ (tests).
#pragma once

#include <cstdint>

enum class BoxIcon { error };

// Handles are opaque to everything above the backend that made them.
using InstanceHandle = void*;
using WindowHandle = struct WindowTag*;
using DeviceContext = struct DeviceTag*;
using RenderContext = struct RenderTag*;
using AccelTable = struct AccelTag*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message numbers, with the values the show's messages have always had.
namespace msg {
constexpr uint32_t destroy = 0x0002;
constexpr uint32_t size = 0x0005;       // lParam: client width (low 16 bits), height (high 16 bits), drawable pixels
constexpr uint32_t paint = 0x000F;      // the window's picture was lost (uncovered, restored) and wants drawing
constexpr uint32_t close = 0x0010;
constexpr uint32_t quit = 0x0012;       // wParam: exit code; never dispatched to a window
constexpr uint32_t setCursor = 0x0020;
constexpr uint32_t keyDown = 0x0100;    // wParam: virtual-key code; lParam: non-zero for an auto-repeat
constexpr uint32_t keyUp = 0x0101;
constexpr uint32_t sysKeyDown = 0x0104; // a key pressed with Alt held
constexpr uint32_t sysKeyUp = 0x0105;
constexpr uint32_t command = 0x0111;    // wParam low 16 bits: command identifier
} // namespace msg

// Virtual-key codes the show names.
namespace vk {
constexpr uint32_t back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11, menu = 0x12;
constexpr uint32_t pause = 0x13, escape = 0x1B, space = 0x20, left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr uint32_t numpad0 = 0x60, multiply = 0x6A, add = 0x6B, subtract = 0x6D, decimal = 0x6E, divide = 0x6F;
constexpr uint32_t f1 = 0x70, f12 = 0x7B; // F1-F12 are 0x70-0x7B; digits '0'-'9' and letters 'A'-'Z' are their ASCII codes
constexpr uint32_t comma = 0xBC, period = 0xBE; // the main keyboard's, not the keypad's
} // namespace vk

struct Message {
    WindowHandle window; // null for thread messages such as the quit message
    uint32_t id;         // one of msg::
    uintptr_t wParam;
    intptr_t lParam;
};

struct WindowRect {
    int32_t left, top, right, bottom; // screen coordinates; right and bottom exclusive
};

struct DisplayMode {
    uint32_t width;        // pixels
    uint32_t height;       // pixels
    uint32_t bitsPerPixel; // colour bits per pixel
    uint32_t refreshHz;    // 0 when the display does not say
};

// What the window's pixel format is asked to have: wishes, not demands.
struct PixelFormatRequest {
    bool doubleBuffer;
    bool rgba;
    uint8_t colourBits, alphaBits, depthBits, stencilBits, accumBits;
};

struct WindowClass {
    const char* name;
    WindowProc proc;
    InstanceHandle instance;
    bool arrowCursor; // the class's cursor; otherwise none
};

struct Accelerator {
    bool alt;          // only with Alt held
    uint32_t key;      // virtual-key code
    uint16_t commandId; // sent as msg::command
};

enum class CursorShape { none, arrow };

// Window styles, as the window system numbers them.
namespace ws {
constexpr uint32_t exTopmost = 0x00000008;
constexpr uint32_t showStyle = 0x86CF0000; // popup, clip siblings and children, overlapped window
} // namespace ws

// Placement flags, as the window system numbers them.
namespace swp {
constexpr uint32_t showWindow = 0x40;
constexpr uint32_t frameChanged = 0x20;
} // namespace swp

// Display-mode change: flags and results.
namespace cds {
constexpr uint32_t fullscreen = 4;
constexpr int32_t successful = 0;
constexpr int32_t failed = -1;
constexpr int32_t badMode = -2;
} // namespace cds

class Desktop {
public:
    virtual ~Desktop() = default;

    // Viewer-facing reports. Error boxes are counted, shown or not, so the process
    // can end with a status that says something went wrong.
    virtual int showCursor(bool show) = 0; // returns the new display counter
    void messageBox(const char* text, const char* title, BoxIcon icon);
    int errorReports() const { return errorBoxes; }
    virtual void postQuitMessage(int exitCode) = 0;

    // Time
    virtual uint32_t tickCount() = 0; // milliseconds, wraps at 2^32
    virtual void sleep(uint32_t ms) = 0;

    // Windows. The window stays hidden until showWindow.
    virtual bool registerClass(const WindowClass& windowClass) = 0;
    virtual WindowHandle createWindow(const char* className, const char* title, uint32_t exStyle,
                                      uint32_t style, int32_t x, int32_t y, int32_t width,
                                      int32_t height, InstanceHandle instance) = 0;
    virtual uint32_t windowStyle(WindowHandle window) = 0;
    virtual void setWindowStyle(WindowHandle window, uint32_t style) = 0; // 0: no caption, no border
    // The rectangle the window is placed by: the client area on backends whose
    // windows have no frame of their own.
    virtual WindowRect windowRect(WindowHandle window) = 0;
    virtual void placeWindow(WindowHandle window, bool topmost, int32_t x, int32_t y, int32_t width,
                             int32_t height, uint32_t flags) = 0;
    virtual void showWindow(WindowHandle window) = 0;
    virtual void setFocus(WindowHandle window) = 0;
    virtual void setCursor(CursorShape shape) = 0;
    // The pixels the window's GL drawable really has, which a compositor may keep at
    // another size than the mode it reported as set; false when the backend cannot say.
    virtual bool drawableSize(WindowHandle window, int32_t& width, int32_t& height)
    {
        (void)window;
        (void)width;
        (void)height;
        return false;
    }

    // Messages
    virtual bool peekMessage(WindowHandle window) = 0; // a message is waiting; not removed
    // Sleeps until a message is waiting or timeoutMs have passed, whichever is first.
    virtual void waitMessage(uint32_t timeoutMs) = 0;
    virtual bool takeMessage(Message& message) = 0;    // the next message of the queue, any window
    // A key message matching an entry sends its command to the window first; true if it did.
    virtual bool translateAccelerator(WindowHandle window, AccelTable table, const Message& message) = 0;
    virtual intptr_t dispatchMessage(const Message& message) = 0; // to the window class's procedure
    virtual intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) = 0;
    virtual AccelTable createAcceleratorTable(const Accelerator* entries, int count) = 0;
    virtual void destroyAcceleratorTable(AccelTable table) = 0;

    // Display modes
    virtual bool enumDisplayMode(uint32_t index, DisplayMode& mode) = 0; // false past the last
    virtual int32_t changeDisplayMode(const DisplayMode* mode, uint32_t flags) = 0; // null: desktop mode
    // The mode the desktop itself is in; false when the display does not say.
    virtual bool desktopMode(DisplayMode& mode) = 0;
    // Fullscreen over the desktop as it is, with no mode change; left by
    // changeDisplayMode(null). False when the window system cannot.
    virtual bool coverDesktop(WindowHandle window) = 0;
    // False where a display mode cannot really be set (a Wayland compositor: what
    // offers itself as a mode change there is the picture stretched over the screen).
    virtual bool setsDisplayModes() { return true; }
    // The displays, 0 first, each with the desktop's own mode on it.
    virtual uint32_t displayCount() = 0;
    virtual bool displayDesktopMode(uint32_t display, DisplayMode& mode) = 0; // false past the last
    // The display the window is made on and whose modes are enumerated and changed;
    // chosen before createWindow. 0 unless chosen.
    virtual void useDisplay(uint32_t display) = 0;

    // GL context
    virtual DeviceContext deviceContext(WindowHandle window) = 0;
    virtual int choosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) = 0; // 0: none
    virtual bool setPixelFormat(DeviceContext dc, int format, const PixelFormatRequest& request) = 0;
    virtual RenderContext createRenderContext(DeviceContext dc) = 0;
    virtual bool makeCurrent(DeviceContext dc, RenderContext rc) = 0; // nulls: no context current
    virtual void deleteRenderContext(RenderContext rc) = 0;
    virtual void releaseDeviceContext(WindowHandle window, DeviceContext dc) = 0;
    virtual void swapBuffers(DeviceContext dc) = 0;
    // Swaps wait for `interval` refreshes of the display (0: none); false where the
    // context cannot be told, and then the swaps do not wait for the refresh.
    virtual bool setSwapInterval(int interval) { return interval == 0; }
    // The refresh rate of the display the window is on, Hz; 0 when it does not say.
    virtual uint32_t refreshRate() { return 0; }
    virtual void* glProcAddress(const char* name) = 0;
    // The current context's answers to glGetString and glGetIntegerv (null / 0 without one).
    virtual const char* glString(uint32_t name) = 0;
    virtual int32_t glInteger(uint32_t name) = 0;

    // Process
    [[noreturn]] virtual void exitProcess(int exitCode) = 0;

protected:
    // Modal until the viewer dismisses it; where no box can appear, the text must
    // still reach the viewer.
    virtual void showMessageBox(const char* text, const char* title, BoxIcon icon) = 0;

private:
    int errorBoxes = 0;
};

// The backend in use; set once at start-up (or by a test) before anything reports.
Desktop& desktop();
void setDesktop(Desktop* backend);
