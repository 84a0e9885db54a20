// How often frames are shown: every refresh of the display while the machine keeps
// up, else a steady whole divisor of it (60, 30, 20 a second at 60 Hz), chosen from
// the measured frame times with hysteresis so that the rate does not pump.
#pragma once

#include <deque>

class FramePacer {
public:
    static constexpr int maxDivisor = 3;      // 20 a second at 60 Hz is as slow as it paces
    static constexpr int slowWindow = 20;     // frames looked at before going slower
    static constexpr int slowFrames = 4;      // of them, how many missing their interval make it go slower
    static constexpr int fastWindow = 120;    // frames looked at before going faster
    static constexpr int fastLate = 2;        // of them, how many may miss the faster interval
    static constexpr double fastMargin = 0.8; // of the faster interval, the most nine in ten may take

    // refreshHz: the display's; 0 or less (unknown) is taken as 60.
    explicit FramePacer(double refreshHz = 60.0);

    // One frame's time, from the start of its drawing to its pixels being finished
    // (ms). Returns the divisor to show the next frames at.
    int add(double frameMs);

    int divisor() const { return current; }
    double refreshMs() const { return period; }
    // The time between two frames shown at the divisor, ms.
    double intervalMs() const { return period * current; }
    // How many times the divisor changed.
    int changes() const { return changed; }

private:
    void change(int by);

    double period;
    int current = 1;
    int changed = 0;
    std::deque<double> recent; // frame times since the last change, newest last
};

// When to show a frame that starts at `now` and takes about expectedMs, the last one
// having been meant for lastShown: one interval later, or the first later time of
// the same grid it can be ready by, so that frames keep an even spacing. Without a
// last frame, as soon as it is ready. All in ms on one clock.
double showTime(double now, const double* lastShown, double intervalMs, double expectedMs);
