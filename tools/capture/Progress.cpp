// Progress of long captures: a line redrawn in place on a terminal, and in a log
// (standard error not a terminal) only the summary line at the end.
#include "tools/capture/Progress.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress(std::string what_, int64_t total_)
    : what(std::move(what_)), total(total_), started(Clock::now()), shown(started), terminal(isatty(STDERR_FILENO) == 1)
{
}

void Progress::step(int64_t done)
{
    Clock::time_point now = Clock::now();
    // Quiet for the first second: short runs print nothing but their result.
    if (!terminal || now - started < std::chrono::seconds(1) || now - shown < std::chrono::milliseconds(500))
        return;
    shown = now;
    printed = true;
    double seconds = std::chrono::duration<double>(now - started).count();
    double left = done > 0 ? seconds * double(total - done) / double(done) : 0;
    std::fprintf(stderr, "\rcapture: %s %lld/%lld (%d%%), %.0f s left   ", what.c_str(),
                 static_cast<long long>(done), static_cast<long long>(total), int(100 * done / (total ? total : 1)), left);
}

void Progress::done()
{
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (printed)
        std::fprintf(stderr, "\rcapture: %s %lld/%lld (100%%)                \n", what.c_str(),
                     static_cast<long long>(total), static_cast<long long>(total));
    else if (!terminal)
        std::fprintf(stderr, "capture: %s %lld done in %.1f s\n", what.c_str(), static_cast<long long>(total), seconds);
}
