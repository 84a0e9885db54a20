// Signals end the show: noted for the event loop, at once on a second one, and by the
// watchdog when the show does not end by itself. Each case runs in a child process,
// as the handlers are the process's own.
#include "platform/sdl/SdlSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A show stuck in a frame: it never looks at the note again.
[[noreturn]] void blockForever()
{
    for (;;)
        pause();
}

TEST(SdlSignalsDeathTest, ASignalIsNotedOnceAndGivesTheExitStatus)
{
    EXPECT_EXIT(
        {
            installSignalGuards();
            raise(SIGINT);
            const bool noted = closingSignalArrived() && takeSignalledClose() && !takeSignalledClose();
            _exit(noted ? exitStatusAfterSignals(0) : 1);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(SdlSignalsDeathTest, AShowThatDoesNotEndIsEndedByTheWatchdog)
{
    EXPECT_EXIT(
        {
            installSignalGuards();
            raise(SIGTERM);
            blockForever();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(SdlSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    // The watchdog would exit with the first signal's status.
    EXPECT_EXIT(
        {
            installSignalGuards();
            raise(SIGINT);
            raise(SIGTERM);
            blockForever();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(SdlSignals, WithoutASignalTheShowsOwnStatusStands)
{
    EXPECT_FALSE(closingSignalArrived());
    EXPECT_EQ(exitStatusAfterSignals(0), 0);
    EXPECT_EQ(exitStatusAfterSignals(1), 1);
}

} // namespace
