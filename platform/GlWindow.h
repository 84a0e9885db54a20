// The show's one window: its display modes, key table, GL context, extension
// entry points and frame presentation, over the Desktop interface.
#pragma once

#include "base/RefString.h"
#include "platform/Desktop.h"
#include "platform/GlEntryPoints.h"

#include <GL/gl.h>
#include <cstdint>
#include <optional>

class GlWindow {
public:
    static constexpr uint16_t toggleCommand = 1000; // Alt+Enter

    enum class Fullscreen {
        modeChange, // the display changed to a mode of the size asked for, as the show always did
        desktop,    // the desktop covered at its own size, no mode changed
    };

    GlWindow();
    virtual ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Window, display modes and keyboard
    bool create(InstanceHandle instance, WindowProc proc, int32_t width, int32_t height, int32_t fullscreen);
    bool createWindow(int32_t width, int32_t height, InstanceHandle instance, WindowProc proc);
    intptr_t handleMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void pumpMessages();
    bool applyDisplayMode(int32_t flip);
    bool findDisplayMode(int32_t width, int32_t height, DisplayMode& mode);
    void setViewport(int32_t width, int32_t height);
    void shutdown();

    // GL context, extensions and presentation
    void createContext(int32_t width, int32_t height);
    bool loadExtensions();
    bool hasExtension(const char* name);
    void present();
    // Presents wait for `interval` refreshes of the display; false where the driver
    // cannot be told so, and presents then do not wait for the refresh.
    bool setSwapInterval(int interval);
    // The display's refresh rate, Hz; 0 when it does not say.
    uint32_t refreshRate() const;
    void releaseContext();
    void fatalError(RefString message);

    // The presses of a key since the last call, auto-repeats not counted: a key that
    // toggles acts once per press however long it is held.
    int takePresses(uint32_t key);
    // Whether the picture was lost or resized since the last call, so a frame that
    // is not otherwise redrawn must be.
    bool takeRedraw();

    int32_t quitRequested;   // set on close, quit message or the show's end; never cleared
    int32_t keys[256];       // 1 while the virtual key is down
    WindowHandle hwnd;
    int32_t maxTextureSize;  // texels, as the driver reports
    int32_t multitextureSupported;
    int32_t width;           // drawing area, pixels
    int32_t height;          // drawing area, pixels
    bool ready;              // window and context usable, no mode switch under way

#define TROX_GL_ENTRY_POINT_FIELD(type, name) type name = nullptr;
    TROX_GL_ENTRY_POINTS(TROX_GL_ENTRY_POINT_FIELD)
#undef TROX_GL_ENTRY_POINT_FIELD

    RenderContext renderContext;
    DeviceContext deviceContext;
    AccelTable accelTable;
    int32_t requestedHeight; // pixels, as given to create
    int32_t requestedWidth;  // pixels
    uint32_t windowedStyle;  // style to return to when leaving fullscreen
    WindowRect windowRect;   // outer rectangle, saved while windowed
    int32_t windowed;        // 1 windowed, 0 fullscreen
    Fullscreen fullscreenKind = Fullscreen::modeChange; // chosen before create

private:
    void onToggleCommand();
    void restoreDesktopMode();
    bool coverDesktop();
    void followDrawable();
    void deliver(const Message& message);

    bool displayModeChanged = false; // fullscreen of either kind may be in force
    uint8_t presses[256] = {};       // fresh key-downs not yet taken; saturates
    bool redrawWanted = false;
    // A release that came in the same pump as its press, kept for the next pump so
    // the frame between sees the key down.
    std::optional<Message> heldRelease;
};

// The names loadExtensions asks the driver for, in field order.
extern const char* const glWindowExtensionNames[glEntryPointCount];

// Whether `name` is a whole space-delimited word of `list` (an extension string).
bool extensionListHas(const char* list, const char* name);
