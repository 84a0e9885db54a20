// The show's frames shown evenly: when each is due, the swap interval set to the
// pacer's divisor where the display syncs to its refresh, a wait on the clock where
// it does not.
#pragma once

#include "app/FramePacer.h"

#include <cstdint>

class GlWindow;

class ShowPacing {
public:
    // refreshHz as the display reports it; 0 when it does not say (60 is assumed).
    ShowPacing(GlWindow& window, uint32_t refreshHz);

    // The tick a frame begun at `now` will be shown at: the show time drawn is the
    // clock's at that tick, so that the picture belongs to the moment it is seen.
    uint32_t dueTick(uint32_t now);
    // The frame begun at `began` is drawn and finished at `finished`: the pacer
    // learns its time, and without a syncing display the clock is waited on until
    // the frame is due. Called just before the frame is presented.
    void ready(uint32_t began, uint32_t finished);
    // The frame was presented at `tick`.
    void presented(uint32_t tick);
    // The next frame is not paced after this one (a pause, a seek, a redraw).
    void restart() { haveLast = false; }

    const FramePacer& pacer() const { return pace; }

private:
    void useDivisor(int divisor);
    double msOf(uint32_t tick) const { return double(tick - base); }

    GlWindow& window;
    FramePacer pace;
    bool syncs;             // the swap waits for the refresh, at the interval asked for
    uint32_t base = 0;      // the tick all times here are counted from
    bool haveLast = false;
    double lastDue = 0;     // ms from base
    double due = 0;         // ms from base, the frame being drawn
    double lastFrameMs = 0;
    int presentsChecked = 0; // since the interval was set, to see whether the swap really waits
    int quickSwaps = 0;
    uint32_t lastPresent = 0;
};
