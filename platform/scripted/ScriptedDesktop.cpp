// The test backend's answers and records.
#include "platform/scripted/ScriptedDesktop.h"

#include <cmath>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Distinct addresses stand for the handles; nothing ever looks behind them.
char windowTag, deviceTag, renderTag, accelTag;

// The same tag gives the same non-null handle on each call, so handles can be compared and tested
// for null.
template <typename Handle>
Handle tag(char& c)
{
    return reinterpret_cast<Handle>(&c);
}

// Upper-case and unpadded, as the log expects: 0 gives "0x0". The longest result, "0x" with eight
// digits, fits the buffer.
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool sameMode(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel
        && a.refreshHz == b.refreshHz;
}

// Its address answers for each entry point that is known, so a caller can tell only known from
// unknown.
void entryPointThatDoesNothing() {}

} // namespace

void ScriptedDesktop::post(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    queue.push_back(Message{handle(), id, wParam, lParam});
}

void ScriptedDesktop::postAt(uint32_t atMs, uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    Timed entry{atMs, Message{handle(), id, wParam, lParam}};
    // The list stays sorted by time, and upper_bound places a new entry behind those of equal
    // time: a second message for 200 ms follows the first, so posting order holds.
    auto later = std::upper_bound(timed.begin(), timed.end(), atMs,
                                  [](uint32_t at, const Timed& t) { return at < t.atMs; });
    timed.insert(later, entry);
}

WindowHandle ScriptedDesktop::handle()
{
    return tag<WindowHandle>(windowTag);
}

// As the list is sorted, looking at the front is enough: at 250 ms the entries for 100 and 200
// move and one for 300 stays. They join behind messages already in the queue.
void ScriptedDesktop::deliverDue()
{
    while (!timed.empty() && timed.front().atMs <= now) {
        queue.push_back(timed.front().message);
        timed.pop_front();
    }
}

int ScriptedDesktop::showCursor(bool show)
{
    cursorCounter += show ? 1 : -1;
    log.push_back("cursor " + std::to_string(cursorCounter));
    return cursorCounter;
}

void ScriptedDesktop::showMessageBox(const char* text, const char* title, BoxIcon icon)
{
    boxes.push_back(Box{text, title, icon});
    log.push_back(std::string("box ") + title + ": " + text);
}

// The quit message carries no window and waits its turn behind what is already queued.
// GlWindow::deliver picks it out before dispatch, which would drop it for its null window.
void ScriptedDesktop::postQuitMessage(int exitCode)
{
    quitPosts.push_back(exitCode);
    queue.push_back(Message{nullptr, msg::quit, uintptr_t(exitCode), 0});
    log.push_back("quit " + std::to_string(exitCode));
}

// Returns the clock before the step: with tickStep 5, reads from 0 give 0, 5, 10. With step 0 a
// loop that only polls the clock never sees it advance.
uint32_t ScriptedDesktop::tickCount()
{
    ++tickReads;
    uint32_t reading = now;
    now += tickStep;
    return reading;
}

void ScriptedDesktop::sleep(uint32_t ms)
{
    now += ms;
}

// The flag is never reset, so one ScriptedDesktop accepts one class. The procedure kept here
// receives all later dispatches and accelerator commands.
bool ScriptedDesktop::registerClass(const WindowClass& windowClass)
{
    if (fail.registerClass || classRegistered)
        return false;
    classRegistered = true;
    proc = windowClass.proc;
    cursor = windowClass.arrowCursor ? CursorShape::arrow : CursorShape::none;
    log.push_back(std::string("class ") + windowClass.name);
    return true;
}

WindowHandle ScriptedDesktop::createWindow(const char*, const char*, uint32_t, uint32_t windowStyle, int32_t x,
                                           int32_t y, int32_t width, int32_t height, InstanceHandle)
{
    // windowMade stays true after the window is destroyed, so a second creation fails even then;
    // windowAlive tells whether it still exists.
    if (fail.createWindow || windowMade)
        return nullptr;
    windowMade = windowAlive = true;
    style = windowStyle;
    rect = WindowRect{x, y, x + width, y + height};
    log.push_back("window " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " "
                  + std::to_string(height));
    return handle();
}

uint32_t ScriptedDesktop::windowStyle(WindowHandle)
{
    return style;
}

void ScriptedDesktop::setWindowStyle(WindowHandle, uint32_t newStyle)
{
    style = newStyle;
    log.push_back("style " + hex(newStyle));
}

WindowRect ScriptedDesktop::windowRect(WindowHandle)
{
    return rect;
}

// Moves the rectangle at once but sends no size message; a test that wants one posts it. The flags
// are only recorded.
void ScriptedDesktop::placeWindow(WindowHandle, bool topmost, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t flags)
{
    placements.push_back(Placement{topmost, x, y, width, height, flags});
    rect = WindowRect{x, y, x + width, y + height};
    log.push_back(std::string("place ") + (topmost ? "topmost " : "") + std::to_string(x) + " "
                  + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
}

// windowKeeps overrides the placed size: with 800x600 kept after a placement at 640x480,
// GlWindow::followDrawable sees the difference and sets its viewport to 800x600.
bool ScriptedDesktop::drawableSize(WindowHandle, int32_t& width, int32_t& height)
{
    width = windowKeeps ? windowKeeps->first : rect.right - rect.left;
    height = windowKeeps ? windowKeeps->second : rect.bottom - rect.top;
    return windowAlive;
}

void ScriptedDesktop::showWindow(WindowHandle)
{
    log.push_back("show");
}

void ScriptedDesktop::setFocus(WindowHandle)
{
    log.push_back("focus");
}

void ScriptedDesktop::setCursor(CursorShape shape)
{
    cursor = shape;
}

bool ScriptedDesktop::peekMessage(WindowHandle)
{
    // Runs before due messages are collected, so whatever the hook posts, or any clock change it
    // makes, counts in this same peek.
    if (onPeek)
        onPeek();
    deliverDue();
    return !queue.empty();
}

void ScriptedDesktop::waitMessage(uint32_t timeoutMs)
{
    deliverDue();
    if (!queue.empty())
        return;
    ++waits;
    const uint32_t until = now + timeoutMs;
    // From 100 ms with a timeout of 50, a message due at 120 stops the clock at 120, and one due
    // at 200 leaves it at 150. The message itself joins the queue at the next peek, take or wait.
    now = !timed.empty() && timed.front().atMs < until ? std::max(now, timed.front().atMs) : until;
}

bool ScriptedDesktop::takeMessage(Message& message)
{
    deliverDue();
    if (queue.empty())
        return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

bool ScriptedDesktop::translateAccelerator(WindowHandle window, AccelTable table, const Message& message)
{
    if (!table || !acceleratorsAlive || !proc)
        return false;
    if (message.id != msg::keyDown && message.id != msg::sysKeyDown)
        return false;
    for (const Accelerator& entry : accelerators) {
        // An entry with alt matches only sysKeyDown and one without only keyDown, so Enter alone
        // does not trigger Alt+Enter. The procedure is called directly, so the command has been
        // handled by the time this returns; the first match wins.
        if (entry.key == message.wParam && entry.alt == (message.id == msg::sysKeyDown)) {
            proc(window, msg::command, entry.commandId, 0);
            return true;
        }
    }
    return false;
}

intptr_t ScriptedDesktop::dispatchMessage(const Message& message)
{
    if (!message.window || !windowAlive || !proc)
        return 0;
    return proc(message.window, message.id, message.wParam, message.lParam);
}

// Closing a live window calls the procedure again, nested, with destroy. windowAlive is already
// false by then, so a further close does nothing and later dispatches are dropped.
intptr_t ScriptedDesktop::defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t)
{
    if (message == msg::close && windowAlive) {
        // Closing destroys the window, which tells its procedure so.
        windowAlive = false;
        log.push_back("destroyed");
        if (proc)
            proc(window, msg::destroy, 0, 0);
    } else if (message == msg::setCursor) {
        cursor = CursorShape::arrow;
    }
    return 0;
}

AccelTable ScriptedDesktop::createAcceleratorTable(const Accelerator* entries, int count)
{
    // The entries are copied, so the caller's array may be a local, as in GlWindow::create. A new
    // table replaces the previous one.
    accelerators.assign(entries, entries + count);
    acceleratorsAlive = true;
    log.push_back("accel");
    return tag<AccelTable>(accelTag);
}

void ScriptedDesktop::destroyAcceleratorTable(AccelTable)
{
    acceleratorsAlive = false;
    log.push_back("accel destroyed");
}

bool ScriptedDesktop::enumDisplayMode(uint32_t index, DisplayMode& mode)
{
    if (index >= modes.size())
        return false;
    mode = modes[index];
    return true;
}

// A null mode means back to the desktop and always succeeds. A refused mode is logged but left out
// of modeChanges, which lists only changes that took effect; the window's rectangle is not touched
// by either.
int32_t ScriptedDesktop::changeDisplayMode(const DisplayMode* mode, uint32_t)
{
    if (!mode) {
        modeChanges.push_back(std::nullopt);
        log.push_back("mode desktop");
        return cds::successful;
    }
    for (const DisplayMode& refused : refusedModes)
        if (sameMode(refused, *mode)) {
            log.push_back("mode refused");
            return cds::badMode;
        }
    modeChanges.push_back(*mode);
    log.push_back("mode " + std::to_string(mode->width) + "x" + std::to_string(mode->height) + "x"
                  + std::to_string(mode->bitsPerPixel));
    return cds::successful;
}

bool ScriptedDesktop::desktopMode(DisplayMode& mode)
{
    if (!desktopIs)
        return false;
    mode = *desktopIs;
    return true;
}

// Leaves the rectangle alone; GlWindow follows with placeWindow, which sets it.
bool ScriptedDesktop::coverDesktop(WindowHandle window)
{
    if (fail.coverDesktop || !window || !windowAlive)
        return false;
    log.push_back("cover desktop");
    return true;
}

uint32_t ScriptedDesktop::displayCount()
{
    return uint32_t(displays.size());
}

bool ScriptedDesktop::displayDesktopMode(uint32_t display, DisplayMode& mode)
{
    if (display >= displays.size())
        return false;
    mode = displays[display];
    return true;
}

void ScriptedDesktop::useDisplay(uint32_t display)
{
    displayUsed = display;
    log.push_back("display " + std::to_string(display));
}

DeviceContext ScriptedDesktop::deviceContext(WindowHandle window)
{
    if (fail.deviceContext || !window)
        return nullptr;
    return tag<DeviceContext>(deviceTag);
}

int ScriptedDesktop::choosePixelFormat(DeviceContext dc, const PixelFormatRequest&)
{
    // Format 1 is the only one offered and the only one setPixelFormat accepts; 0 means failure. A
    // null device context fails here and in each later step that needs one.
    return fail.choosePixelFormat || !dc ? 0 : 1;
}

bool ScriptedDesktop::setPixelFormat(DeviceContext dc, int format, const PixelFormatRequest&)
{
    return !fail.setPixelFormat && dc && format == 1;
}

RenderContext ScriptedDesktop::createRenderContext(DeviceContext dc)
{
    if (fail.createRenderContext || !dc)
        return nullptr;
    return tag<RenderContext>(renderTag);
}

bool ScriptedDesktop::makeCurrent(DeviceContext dc, RenderContext rc)
{
    // Releasing works even when fail.makeCurrent is set, so teardown can still be recorded.
    // contextCurrent decides whether the GL queries below answer.
    if (!rc) {
        contextCurrent = false;
        log.push_back("not current");
        return true;
    }
    if (fail.makeCurrent || !dc)
        return false;
    contextCurrent = true;
    log.push_back("current");
    return true;
}

void ScriptedDesktop::deleteRenderContext(RenderContext)
{
    log.push_back("context deleted");
}

void ScriptedDesktop::releaseDeviceContext(WindowHandle, DeviceContext)
{
    log.push_back("dc released");
}

void ScriptedDesktop::swapBuffers(DeviceContext)
{
    const int interval = swapIntervals.empty() ? 0 : swapIntervals.back();
    // The first swap never waits, as there is no earlier one to count from.
    if (syncs && swapsWait && interval > 0 && !presentedAt.empty()) {
        const double refresh = 1000.0 / (refreshHz ? refreshHz : 60);
        // The first refresh `interval` refreshes after the last swap, or the next one after now.
        const double last = std::round(presentedAt.back() / refresh);
        // At 60 Hz with interval 1, a swap at 5 ms after one at 0 waits for refresh 1, at 17 ms.
        // If the next comes at 37 ms, refresh 2 has passed and it waits for refresh 3, at 50.
        // Rounding `last` undoes the whole milliseconds: 17 / 16.67 counts as refresh 1.
        const double at = std::max(last + interval, std::ceil(now / refresh));
        now = std::max(now, uint32_t(std::lround(at * refresh)));
    }
    ++presents;
    // Taken after the wait but before frameMs, so it is the moment of the swap and not the end of
    // the frame.
    presentedAt.push_back(now);
    now += frameMs;
    log.push_back("swap");
}

bool ScriptedDesktop::setSwapInterval(int interval)
{
    // Without sync only interval 0 is accepted, and it is not recorded in swapIntervals.
    if (!syncs)
        return interval == 0;
    swapIntervals.push_back(interval);
    return true;
}

void* ScriptedDesktop::glProcAddress(const char* name)
{
    // Recorded before the checks, so names answered with null are listed too.
    procsAsked.push_back(name);
    if (!contextCurrent || unknownProcs.count(name))
        return nullptr;
    return reinterpret_cast<void*>(&entryPointThatDoesNothing);
}

const char* ScriptedDesktop::glString(uint32_t name)
{
    if (!contextCurrent || name != GL_EXTENSIONS || !extensions)
        return nullptr;
    // Points into the script's own string, so it holds only until the test changes `extensions`.
    return extensions->c_str();
}

int32_t ScriptedDesktop::glInteger(uint32_t name)
{
    return contextCurrent && name == GL_MAX_TEXTURE_SIZE ? maxTextureSize : 0;
}

void ScriptedDesktop::exitProcess(int exitCode)
{
    log.push_back("exit " + std::to_string(exitCode));
    // Thrown so that control never returns to the caller, as with a real exit; the log entry is
    // made first and is there for the test that catches it.
    throw ScriptedExit{exitCode};
}
