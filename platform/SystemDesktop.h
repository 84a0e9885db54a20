// The desktop of the machine the programs run on, made without naming its backend, and
// the exit status its signal handling asks for.
#pragma once

#include "platform/Desktop.h"

#include <memory>
#include <vector>

struct SystemDesktopOptions {
    // A real GL context and no window on any display, whatever the environment asks for.
    bool offscreen = false;
    // The show's handling of interrupts and terminations (it ends in order on them);
    // off for a program that handles them itself.
    bool showSignals = true;
};

// Always a desktop; `videoReady`, where given, says whether its video started.
std::unique_ptr<Desktop> makeSystemDesktop(const SystemDesktopOptions& options = {}, bool* videoReady = nullptr);

// The desktop mode of each display the machine's window system has, 0 first; empty
// when none can be reached. For a program that has no desktop running yet.
std::vector<DisplayMode> connectedDisplays();

// What the process should exit with: 128 + the signal that asked it to end, as a shell
// reports a process ended by that signal; otherwise `status`.
int exitStatusAfterSignals(int status);
