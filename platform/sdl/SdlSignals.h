// Whatever ends the process, the display must be left in the desktop's mode.
#pragma once

struct SDL_Window;

// Catches interrupts, terminations and crashes. The first interrupt or termination
// asks the window to close, which ends the show in order; a second one, or a crash,
// leaves fullscreen at once and ends the process.
void installSignalGuards();

// The window to take out of fullscreen in an emergency; null when there is none.
void guardDisplayMode(SDL_Window* window);

// Whether an interrupt or termination arrived since the last call.
bool takeSignalledClose();
