// Pacing over the window: the swap interval where the display syncs, else the clock.
#include "app/ShowPacing.h"

#include "platform/GlWindow.h"

#include <cmath>

namespace {

// Presents looked at after a swap interval is taken, and how many of them may come
// well within the interval before the display is held not to sync after all (as an
// X server without a screen, or an offscreen surface, takes the interval and never
// waits). A syncing display never shows two frames sooner than the interval apart.
constexpr int presentsToCheck = 60;
constexpr int quickSwapsAllowed = 30;
constexpr double quickPart = 0.75; // of the interval

} // namespace

ShowPacing::ShowPacing(GlWindow& window, uint32_t refreshHz)
    : window(window), pace(double(refreshHz)), syncs(window.setSwapInterval(1)), base(desktop().tickCount())
{
}

uint32_t ShowPacing::dueTick(uint32_t now)
{
    due = showTime(msOf(now), haveLast ? &lastDue : nullptr, pace.intervalMs(), lastFrameMs);
    lastDue = due;
    haveLast = true;
    return base + uint32_t(std::lround(due));
}

void ShowPacing::ready(uint32_t began, uint32_t finished)
{
    lastFrameMs = double(finished - began);
    const int before = pace.divisor();
    if (pace.add(lastFrameMs) != before)
        useDivisor(pace.divisor());
    if (syncs)
        return;
    for (uint32_t now = desktop().tickCount(); msOf(now) < due; now = desktop().tickCount())
        desktop().sleep(uint32_t(std::ceil(due - msOf(now))));
}

void ShowPacing::presented(uint32_t tick)
{
    if (syncs && presentsChecked < presentsToCheck) {
        if (presentsChecked++ > 0 && double(tick - lastPresent) < pace.intervalMs() * quickPart)
            ++quickSwaps;
        if (quickSwaps > quickSwapsAllowed) {
            syncs = false;
            window.setSwapInterval(0);
        }
    }
    lastPresent = tick;
    // A syncing display says when the frame really appeared: the next is due an
    // interval after that.
    if (syncs && haveLast)
        lastDue = msOf(tick);
}

void ShowPacing::useDivisor(int divisor)
{
    presentsChecked = quickSwaps = 0;
    if (syncs && !window.setSwapInterval(divisor)) {
        syncs = false;
        window.setSwapInterval(0);
    }
}
