// One handler for the three signals; what it does depends on whether work is noting
// them. Only async-signal-safe calls in it.
#include "output/Interrupts.h"

#include "output/StagedOutput.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace output {

namespace {

// The first ownInterrupts() call installs onSignal(), which either stores the signal in noted,
// while an InterruptNote is alive, or goes on to removeAndEnd(). The handler and the working
// threads share just the two atomics: arrived() polls noted, and raiseAgain() carries out the
// postponed end once the work has unwound.
constexpr int owned[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> noting{0};  // InterruptNotes alive
std::atomic<int> noted{0};   // the first signal noted, 0 while none
std::once_flag installed;

[[noreturn]] void removeAndEnd(int signal)
{
    removeStagedOutputsAtEnd();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // The handler runs with the signal blocked, and raiseAgain() blocks all three, so without this
    // raise() would leave it pending and the process would end by _exit() instead of by the
    // signal.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void onSignal(int signal)
{
    int none = 0;
    // If SIGINT (2) comes first, noted goes from 0 to 2 and the work carries on; a later signal
    // finds the 2, the exchange fails and the process ends.
    if (noting.load() > 0 && noted.compare_exchange_strong(none, signal))
        return;
    removeAndEnd(signal);
}

void install()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : owned)
        sigaddset(&action.sa_mask, s); // one handler at a time
    for (int s : owned) {
        struct sigaction current {};
        sigaction(s, nullptr, &current);
        // With SA_SIGINFO set the handler is in sa_sigaction, so sa_handler alone does not prove
        // that the default is in force.
        if (current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO))
            sigaction(s, &action, nullptr);
    }
    struct sigaction current {};
    sigaction(SIGXFSZ, nullptr, &current);
    if (current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO))
        std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

void ownInterrupts()
{
    std::call_once(installed, install);
}

InterruptNote::InterruptNote()
{
    ownInterrupts();
    // Only the outermost note clears noted; a nested one keeps a signal that has already come.
    if (noting.fetch_add(1) == 0)
        noted.store(0);
}

InterruptNote::~InterruptNote()
{
    noting.fetch_sub(1);
}

int InterruptNote::arrived()
{
    return noted.load();
}

void InterruptNote::raiseAgain()
{
    const int signal = noted.load();
    if (!signal)
        return;
    sigset_t only;
    sigemptyset(&only);
    for (int s : owned)
        sigaddset(&only, s);
    // Keeps another of the three from starting the handler on this thread halfway through the
    // removal.
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    removeAndEnd(signal);
}

} // namespace output
