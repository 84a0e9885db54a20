// Interrupts, terminations, hang-ups and quits end the show in order, and always within
// a few seconds.
#pragma once

#include "platform/SystemDesktop.h" // exitStatusAfterSignals

// The handlers only note the signal; the event loop turns the note into a close of
// the window, which ends the show in order. A second signal, or a show still running
// orderlyEndSeconds after the first, ends the process at once from a watchdog thread
// (a frame can be stuck in the driver, where no flag is looked at). The display mode
// is then put back by the mode watcher.
void installSignalGuards();

constexpr unsigned orderlyEndSeconds = 3;

// Whether an interrupt or termination arrived since the last call.
bool takeSignalledClose();

// Whether the process was asked to end by a signal: nothing should wait for the viewer then.
bool closingSignalArrived();
