// The real backend's message queue: SDL's events become the window's messages.
#include "platform/sdl/SdlDesktop.h"

#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlSignals.h"

#include <SDL.h>

// Turns SDL events and a noted closing signal into messages on one queue, then hands them to the
// window's procedure. collectEvents drains SDL into translateEvent, which queues through
// queueForWindow; takeMessage removes the oldest message, and translateAccelerator or
// dispatchMessage calls windowClass.proc with it. defaultWindowProc holds the standard answers,
// among them the close that clears windowAlive, after which queueForWindow drops whatever arrives.
void SdlDesktop::queueForWindow(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    if (windowAlive)
        queue.push_back(Message{handle(), id, wParam, lParam});
}

void SdlDesktop::translateEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        queueForWindow(msg::close, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            queueForWindow(msg::close, 0, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int width, height;
            // The size is taken from the GL drawable, in pixels, and packed as height in the high
            // 16 bits and width in the low: 1920 by 1080 gives 0x04380780.
            SDL_GL_GetDrawableSize(window, &width, &height);
            queueForWindow(msg::size, 0, intptr_t((uint32_t(height) & 0xFFFF) << 16 | (uint32_t(width) & 0xFFFF)));
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            queueForWindow(msg::paint, 0, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
            queueForWindow(msg::setCursor, 0, 0);
        }
        break;
    case SDL_MOUSEMOTION:
        queueForWindow(msg::setCursor, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint32_t key = virtualKeyOf(event.key.keysym.scancode);
        if (key == 0)
            break;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        bool down = event.type == SDL_KEYDOWN;
        // Alt held at the time of the event selects the system variant, which is what lets
        // translateAccelerator tell Alt+key from the plain key. lParam is 1 for an auto-repeated
        // press and 0 otherwise.
        uint32_t id = alt ? (down ? msg::sysKeyDown : msg::sysKeyUp) : (down ? msg::keyDown : msg::keyUp);
        queueForWindow(id, key, event.key.repeat ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

void SdlDesktop::collectEvents()
{
    if (!videoStarted)
        return;
    // Kept until there is a window to close, so that no signal is lost during start-up.
    if (windowAlive && takeSignalledClose())
        queueForWindow(msg::close, 0, 0);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        translateEvent(event);
}

bool SdlDesktop::peekMessage(WindowHandle)
{
    collectEvents();
    return !queue.empty();
}

void SdlDesktop::waitMessage(uint32_t timeoutMs)
{
    // Pending input is collected first, so the wait starts only with an empty queue. It takes in
    // at most one event, which may yield no message, so a return does not promise that takeMessage
    // will succeed.
    collectEvents();
    if (!queue.empty())
        return;
    if (!videoStarted) {
        SDL_Delay(timeoutMs);
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(timeoutMs)))
        translateEvent(event);
}

bool SdlDesktop::takeMessage(Message& message)
{
    // SDL is asked again only once the queue has run dry; this never blocks.
    if (queue.empty())
        collectEvents();
    if (queue.empty())
        return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

bool SdlDesktop::translateAccelerator(WindowHandle w, AccelTable table, const Message& message)
{
    if (!table || !acceleratorsAlive || !windowOf(w) || !windowClass.proc)
        return false;
    if (message.id != msg::keyDown && message.id != msg::sysKeyDown)
        return false;
    // The first entry matching both key and Alt state wins. Its command goes straight to the
    // window procedure without passing through the queue, and true means the key press has been
    // used up.
    for (const Accelerator& entry : accelerators) {
        if (entry.key == message.wParam && entry.alt == (message.id == msg::sysKeyDown)) {
            windowClass.proc(w, msg::command, entry.commandId, 0);
            return true;
        }
    }
    return false;
}

intptr_t SdlDesktop::dispatchMessage(const Message& message)
{
    if (!message.window || !windowOf(message.window) || !windowClass.proc)
        return 0;
    return windowClass.proc(message.window, message.id, message.wParam, message.lParam);
}

intptr_t SdlDesktop::defaultWindowProc(WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t)
{
    if (!windowOf(w))
        return 0;
    switch (message) {
    case msg::close:
        // Closing destroys the window; the GL context is kept until the show lets go of it.
        if (windowAlive) {
            // Cleared before the procedure hears of the destroy, so a further close from inside
            // that call does nothing and no new window messages are queued. The SDL window is only
            // hidden here.
            windowAlive = false;
            SDL_HideWindow(window);
            if (windowClass.proc)
                windowClass.proc(w, msg::destroy, 0, 0);
        }
        break;
    case msg::setCursor:
        setCursor(windowClass.arrowCursor ? CursorShape::arrow : CursorShape::none);
        break;
    case msg::sysKeyDown:
        // Queued rather than closed on the spot, so the window procedure sees the same close
        // message as from the window's own close button.
        if (wParam == vk::f1 + 3) // Alt+F4 closes the window
            queueForWindow(msg::close, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}
