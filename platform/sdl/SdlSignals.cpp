// Signal handlers that restore the desktop's display mode before the process ends.
#include "platform/sdl/SdlSignals.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<SDL_Window*> guardedWindow{nullptr};
volatile std::sig_atomic_t closingSignalsSeen = 0;
volatile std::sig_atomic_t closePending = 0;
volatile std::sig_atomic_t emergencyUnderWay = 0;

constexpr int closingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Not async-signal-safe, but the process is ending and a display left at 640x480
// is the worse outcome.
void leaveFullscreen()
{
    if (emergencyUnderWay)
        return;
    emergencyUnderWay = 1;
    if (SDL_Window* window = guardedWindow.exchange(nullptr)) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_Quit();
    }
}

void onClosingSignal(int signal)
{
    const bool first = closingSignalsSeen == 0;
    closingSignalsSeen = 1;
    if (first && guardedWindow.load()) {
        closePending = 1;
        return;
    }
    leaveFullscreen();
    _exit(128 + signal);
}

void onCrashSignal(int signal)
{
    leaveFullscreen();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void install(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void installSignalGuards()
{
    for (int signal : closingSignals)
        install(signal, onClosingSignal);
    for (int signal : crashSignals)
        install(signal, onCrashSignal);
}

void guardDisplayMode(SDL_Window* window)
{
    guardedWindow.store(window);
}

bool takeSignalledClose()
{
    if (!closePending)
        return false;
    closePending = 0;
    return true;
}
