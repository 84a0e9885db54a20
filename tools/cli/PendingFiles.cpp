// Paths registered as they are given, relative ones against the working directory,
// which no command changes.
#include "tools/cli/PendingFiles.h"

#include "output/Interrupts.h"
#include "output/Removals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace cli {

PendingFile::PendingFile(const std::string& path)
    : path(path), removal(output::detail::registerRemoval(AT_FDCWD, path.c_str()))
{
    output::ownInterrupts();
}

PendingFile::~PendingFile()
{
    output::detail::releaseRemoval(removal);
}

void PendingFile::discard()
{
    if (!removal)
        return;
    ::unlink(path.c_str());
    output::detail::releaseRemoval(removal);
    removal = nullptr;
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

SignalsHeld::~SignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace cli
