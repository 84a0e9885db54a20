// The show clock: show time from the tick count, moved by seeks, held by a pause
// and stepped frame by frame while held.
#pragma once

#include <cstdint>

class ShowClock {
public:
    static constexpr int64_t stepsPerSecond = 60; // one step is 1/60 s of show time

    explicit ShowClock(uint32_t base = 0) : base(base) {}

    int32_t at(uint32_t tick) const; // show time, ms
    bool paused() const { return held; }

    // Running, every later time moves by byMs; held, the held frame does.
    void seek(int32_t byMs);
    // Holds the show time the clock has at `tick`; no effect while held.
    void pause(uint32_t tick);
    // Goes on from the held time at `tick`; no effect while running.
    void resume(uint32_t tick);
    // Moves the held frame by whole steps; ignored while running.
    void step(int32_t steps);

private:
    uint32_t base;       // tick count at show time 0, ms; wraps as the tick count does
    bool held = false;
    int32_t heldMs = 0;  // the held time before any step, ms
    int64_t steps = 0;   // steps since the pause or the last seek
};
