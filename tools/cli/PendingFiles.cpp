// The handler only calls unlink, signal and raise, which are safe in a signal
// handler; the paths are copied into fixed slots before they are armed.
#include "tools/cli/PendingFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace cli {

namespace {

// Keeps one process-wide table of paths that the signal handler unlinks. A PendingFile copies its
// path into a free slot and then arms it. The first registration installs the handlers for all
// three signals and the last release puts the earlier ones back. SignalsHeld blocks the same
// signals in the calling thread, so a file can be created and registered with none of them
// arriving in between.
constexpr int slotCount = 8;
constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

struct Slot {
    char path[PATH_MAX];
    std::atomic<bool> armed{false};
};

Slot slots[slotCount];
std::atomic<int> registered{0};
struct sigaction previous[std::size(handled)];

void removePending(int signal)
{
    for (Slot& s : slots)
        if (s.armed.load())
            unlink(s.path);
    // With the default action back, the raised signal ends the process as that signal normally
    // would, instead of running this handler again.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void installHandlers()
{
    struct sigaction action {};
    action.sa_handler = removePending;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], &action, &previous[i]);
}

void restoreHandlers()
{
    for (size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], &previous[i], nullptr);
}

} // namespace

PendingFile::PendingFile(const std::string& path) : slot(-1)
{
    // The slot must also hold the terminating null, so a path of PATH_MAX characters or more stays
    // unregistered.
    if (path.size() >= PATH_MAX)
        return;
    for (int i = 0; i < slotCount; ++i)
        if (!slots[i].armed.load()) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slot = i;
            break;
        }
    if (slot < 0)
        return;
    // Only the step from 0 to 1 may save the previous actions; a second save would record
    // removePending itself as the action to restore.
    if (registered++ == 0)
        installHandlers();
    slots[slot].armed.store(true);
}

PendingFile::~PendingFile()
{
    release();
}

void PendingFile::discard()
{
    if (slot >= 0)
        unlink(slots[slot].path);
    release();
}

void PendingFile::release()
{
    // Lets the destructor run after discard() without counting the same slot down twice.
    if (slot < 0)
        return;
    slots[slot].armed.store(false);
    if (--registered == 0)
        restoreHandlers();
    slot = -1;
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : handled)
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

SignalsHeld::~SignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace cli
