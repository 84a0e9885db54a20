// Whatever ends the process, the display must be left in the desktop's mode.
#pragma once

struct SDL_Window;

// Catches interrupts, terminations and crashes. The first interrupt or termination
// asks the window to close, which ends the show in order; a second one, a show that
// has not ended three seconds later, or a crash leaves fullscreen at once and ends
// the process.
void installSignalGuards();

// The window to take out of fullscreen in an emergency; null when there is none.
void guardDisplayMode(SDL_Window* window);

// Whether an interrupt or termination arrived since the last call.
bool takeSignalledClose();

// Whether the process was asked to end by a signal: nothing should wait for the viewer then.
bool closingSignalArrived();
