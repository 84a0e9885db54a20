// The window's life: creation, the message table and pump, display-mode switches,
// the viewport and teardown.
#include "platform/GlWindow.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace {

// The mode the fullscreen switch asks for; filled by findDisplayMode.
DisplayMode chosenMode;

// Filled on the first createWindow only.
WindowClass windowClass;
// Never reset, so the class record outlives the window object: a second GlWindow in the same
// process registers the procedure and instance given to the first.
bool windowClassFilled = false;

constexpr char windowName[8] = "T.R.O.X";

} // namespace

GlWindow::GlWindow()
    : quitRequested(0), keys{}, hwnd(nullptr), maxTextureSize(0), multitextureSupported(0), width(0),
      height(0), ready(false), renderContext(nullptr), deviceContext(nullptr), accelTable(nullptr),
      requestedHeight(0), requestedWidth(0), windowedStyle(0), windowRect{}, windowed(1)
{
}

GlWindow::~GlWindow()
{
    shutdown();
}

// The window comes first because the context is made for it, and the display mode after the
// context because applyDisplayMode ends in glViewport. `ready` stays false until the end, so size
// messages that arrive meanwhile leave the viewport alone.
bool GlWindow::create(InstanceHandle instance, WindowProc proc, int32_t w, int32_t h, int32_t fullscreen)
{
    ready = false;
    if (!createWindow(w, h, instance, proc))
        return false;
    createContext(w, h);
    // `windowed` starts at 1, so fullscreen 0 shows the window as it is and any other value flips
    // to fullscreen. If that fails, `windowed` is already 0, and the second call with 1 flips it
    // back to a window.
    if (!applyDisplayMode(fullscreen) && !applyDisplayMode(1))
        return false;
    const Accelerator toggle{true, vk::enter, toggleCommand};
    accelTable = desktop().createAcceleratorTable(&toggle, 1);
    loadExtensions();
    ready = true;
    return true;
}

bool GlWindow::createWindow(int32_t w, int32_t h, InstanceHandle instance, WindowProc proc)
{
    if (!windowClassFilled) {
        windowClass = WindowClass{windowName, proc, instance, true};
        windowClassFilled = true;
    }
    char name[sizeof windowName];
    std::memcpy(name, windowName, sizeof name);
    if (!desktop().registerClass(windowClass))
        return false;
    requestedHeight = height = h;
    requestedWidth = width = w;
    hwnd = desktop().createWindow(name, name, ws::exTopmost, ws::showStyle, 0, 0, width, height, instance);
    if (!hwnd)
        return false;
    // Read back from the desktop after creation: these are what applyDisplayMode returns to on
    // leaving fullscreen.
    windowedStyle = desktop().windowStyle(hwnd);
    windowRect = desktop().windowRect(hwnd);
    return true;
}

intptr_t GlWindow::handleMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case msg::close:
    case msg::destroy:
        quitRequested = 1;
        break;
    case msg::size:
        // The low 16 bits of lParam are the width and the next 16 the height: 0x01E00280 gives 640
        // by 480. Before `ready`, only the redraw is noted.
        if (ready)
            setViewport(int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF));
        redrawWanted = true;
        break;
    case msg::paint:
        redrawWanted = true;
        break;
    case msg::setCursor:
        if (windowed)
            break;
        // Returning here keeps the message from the default procedure, which may put the arrow
        // back.
        desktop().setCursor(CursorShape::none);
        return 0;
    case msg::keyDown:
        if (wParam < 256) {
            keys[wParam] = 1;
            // Only a key-down with lParam 0 counts as a fresh press; others still mark the key as
            // down. The count stops at 255 because one more would wrap the byte to 0 and lose
            // every press.
            if (lParam == 0 && presses[wParam] < 255)
                ++presses[wParam];
        }
        break;
    case msg::keyUp:
        if (wParam < 256)
            keys[wParam] = 0;
        break;
    case msg::command:
        // The command id is in the low 16 bits. A toggle that arrives during a switch finds
        // `ready` false and is dropped, so switches never nest.
        if ((wParam & 0xFFFF) == toggleCommand && ready)
            onToggleCommand();
        return 0;
    default:
        break;
    }
    return desktop().defaultWindowProc(window, message, wParam, lParam);
}

int GlWindow::takePresses(uint32_t key)
{
    if (key >= 256)
        return 0;
    const int count = presses[key];
    presses[key] = 0;
    return count;
}

bool GlWindow::takeRedraw()
{
    const bool wanted = redrawWanted;
    redrawWanted = false;
    return wanted;
}

// Both calls flip: if fullscreen cannot be entered, the second returns to the window. `ready` is
// false throughout, so size messages caused by the switch do not set the viewport;
// applyDisplayMode sets it itself.
void GlWindow::onToggleCommand()
{
    ready = false;
    if (!applyDisplayMode(1) && !applyDisplayMode(1)) {
        shutdown();
        desktop().postQuitMessage(0);
        desktop().exitProcess(0);
    }
    ready = true;
}

void GlWindow::pumpMessages()
{
    // Goes out ahead of the queue to keep the order of arrival, and is cleared before delivery so
    // that a pump started by the handler cannot deliver it twice.
    if (heldRelease) {
        const Message release = *heldRelease;
        heldRelease.reset();
        deliver(release);
    }
    // A tap shorter than a frame would otherwise never be seen: its release, and
    // everything after it, waits for the next pump.
    std::bitset<256> pressed;
    // Covers this pump only. With down and up of key 65 both queued, the down is delivered, the up
    // is held and the pump stops; a key pressed in an earlier pump is released at once.
    Message message;
    while (desktop().peekMessage(hwnd) && desktop().takeMessage(message)) {
        const bool key = message.wParam < 256;
        if (key && message.id == msg::keyUp && pressed[message.wParam]) {
            heldRelease = message;
            return;
        }
        if (key && message.id == msg::keyDown)
            pressed.set(message.wParam);
        deliver(message);
    }
}

void GlWindow::deliver(const Message& message)
{
    if (message.id == msg::quit) {
        quitRequested = 1;
        return;
    }
    desktop().translateAccelerator(hwnd, accelTable, message);
    desktop().dispatchMessage(message);
}

// With flip 0 the current state is applied again; otherwise it is toggled first. On failure
// `windowed` keeps its new value, which is why callers undo a failed switch by flipping once more.
bool GlWindow::applyDisplayMode(int32_t flip)
{
    // Must come before the flip and the style change, while the rectangle is still that of the
    // window; in fullscreen the saved one is kept.
    if (windowed)
        windowRect = desktop().windowRect(hwnd);
    if (flip)
        windowed = windowed ? 0 : 1;
    if (windowed) {
        desktop().setWindowStyle(hwnd, windowedStyle);
        width = windowRect.right - windowRect.left;
        height = windowRect.bottom - windowRect.top;
        restoreDesktopMode();
        desktop().placeWindow(hwnd, false, windowRect.left, windowRect.top, width, height,
                              swp::showWindow | swp::frameChanged);
        setViewport(width, height);
        return true;
    }
    desktop().setWindowStyle(hwnd, 0);
    if (fullscreenKind == Fullscreen::desktop)
        return coverDesktop();
    // If only 8-bit 640x480 and 32-bit 1280x960 exist, a request for 640x480 fails the first
    // search and takes the doubled size.
    if (!findDisplayMode(requestedWidth, requestedHeight, chosenMode)
        && !findDisplayMode(requestedWidth * 2, requestedHeight * 2, chosenMode))
        return false;
    // Set before the attempt, so shutdown also restores the desktop after a refused change.
    displayModeChanged = true;
    if (desktop().changeDisplayMode(&chosenMode, cds::fullscreen) == cds::badMode)
        return false;
    desktop().placeWindow(hwnd, true, 0, 0, width, height, swp::showWindow | swp::frameChanged);
    setViewport(width, height);
    followDrawable();
    return true;
}

void GlWindow::followDrawable()
{
    // A compositor may report the mode as set and keep the window at its own size: the
    // frame is then drawn for the size there is, in proportion, not for the mode.
    int32_t w = 0, h = 0;
    if (desktop().drawableSize(hwnd, w, h) && (w != width || h != height))
        setViewport(w, h);
}

bool GlWindow::coverDesktop()
{
    // Asked each time: the desktop may have changed while the show was in a window.
    DisplayMode mode;
    if (!desktop().desktopMode(mode) || !desktop().coverDesktop(hwnd))
        return false;
    displayModeChanged = true;
    width = int32_t(mode.width);
    height = int32_t(mode.height);
    desktop().placeWindow(hwnd, true, 0, 0, width, height, swp::showWindow | swp::frameChanged);
    setViewport(width, height);
    followDrawable();
    return true;
}

// Picks the deepest mode of exactly this size; on equal depth the first listed stays. A match also
// sets the window's width and height, which applyDisplayMode then uses for placement. Less than 15
// bits per pixel counts as not found.
bool GlWindow::findDisplayMode(int32_t w, int32_t h, DisplayMode& mode)
{
    mode = DisplayMode{};
    DisplayMode candidate;
    for (uint32_t index = 0; desktop().enumDisplayMode(index, candidate); ++index) {
        if (int64_t(candidate.width) == w && int64_t(candidate.height) == h
            && candidate.bitsPerPixel > mode.bitsPerPixel) {
            mode = candidate;
            width = w;
            height = h;
        }
    }
    return mode.bitsPerPixel >= 15;
}

void GlWindow::setViewport(int32_t w, int32_t h)
{
    // A size of 0, as a minimized window may report, becomes 1, so neither stored dimension is 0
    // after this call.
    w = std::max(w, 1);
    h = std::max(h, 1);
    glViewport(0, 0, w, h);
    width = w;
    height = h;
}

void GlWindow::shutdown()
{
    ready = false;
    if (accelTable) {
        desktop().destroyAcceleratorTable(accelTable);
        accelTable = nullptr;
    }
    releaseContext();
    // A second shutdown finds nothing held and leaves everything as the first left it.
    if (displayModeChanged)
        restoreDesktopMode();
}

void GlWindow::restoreDesktopMode()
{
    desktop().changeDisplayMode(nullptr, 0);
    displayModeChanged = false;
}
