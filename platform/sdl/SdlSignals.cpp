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
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t emergencyUnderWay = 0;
pid_t guardedProcess = 0; // a child forked to show a message box just ends

constexpr int closingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// How long the show may take to end in order (it may be waiting in a message box).
constexpr unsigned orderlyEndSeconds = 3;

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
    if (getpid() != guardedProcess)
        _exit(128 + signal);
    const bool first = closingSignalsSeen == 0;
    closingSignalsSeen = 1;
    if (first && guardedWindow.load()) {
        closePending = 1;
        pendingSignal = signal;
        alarm(orderlyEndSeconds);
        return;
    }
    leaveFullscreen();
    _exit(128 + signal);
}

void onOrderlyEndOverdue(int)
{
    leaveFullscreen();
    _exit(128 + pendingSignal);
}

void onCrashSignal(int signal)
{
    if (getpid() == guardedProcess)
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
    guardedProcess = getpid();
    for (int signal : closingSignals)
        install(signal, onClosingSignal);
    for (int signal : crashSignals)
        install(signal, onCrashSignal);
    install(SIGALRM, onOrderlyEndOverdue);
}

void guardDisplayMode(SDL_Window* window)
{
    guardedWindow.store(window);
}

bool closingSignalArrived()
{
    return closingSignalsSeen != 0;
}

bool takeSignalledClose()
{
    if (!closePending)
        return false;
    closePending = 0;
    return true;
}
