// Signal handlers that only take note, and the watchdog that ends a show that does not end.
#include "platform/sdl/SdlSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

// Only lock-free atomics may be touched from a handler.
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<int> firstSignal{0}; // the signal that asked the show to end; 0 while none has
std::atomic<int> closePending{0};
pid_t guardedProcess = 0; // a child SDL forks to show a message box just ends
sem_t signalled;          // posted by the first signal, to start the watchdog's count

constexpr int closingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void onClosingSignal(int signal)
{
    if (getpid() != guardedProcess)
        _exit(128 + signal);
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signal))
        _exit(128 + signal); // asked twice: the viewer will not wait for the order
    closePending.store(1);
    sem_post(&signalled);
}

// Off the main thread, so a frame blocked in the driver cannot hold it up.
void* watchdog(void*)
{
    while (sem_wait(&signalled) != 0 && errno == EINTR) {
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += orderlyEndSeconds;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    _exit(128 + firstSignal.load());
}

void startWatchdog()
{
    // The thread takes the mask it is made with: no signal is delivered to it.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watchdog, nullptr) == 0)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
    if (guardedProcess == getpid())
        return;
    guardedProcess = getpid();
    sem_init(&signalled, 0, 0);
    startWatchdog();
    for (int signal : closingSignals)
        install(signal, onClosingSignal);
}

bool closingSignalArrived()
{
    return firstSignal.load() != 0;
}

bool takeSignalledClose()
{
    return closePending.exchange(0) != 0;
}

int exitStatusAfterSignals(int status)
{
    const int signal = firstSignal.load();
    return signal ? 128 + signal : status;
}
