// How the show's options become its window: the size it is made at, the kind of
// fullscreen, and what to tell a user whose display lacks the size asked for.
#pragma once

#include "app/ShowOptions.h"
#include "platform/GlWindow.h"

#include <string>

// Makes `window` as the options ask: the show's own mode change by default and for
// --size, the desktop covered at its own size for --native. The result is create's.
bool createShowWindow(GlWindow& window, InstanceHandle instance, WindowProc proc, const ShowOptions& options);

// One line for standard error when the fullscreen asked for with --size or --native
// could not be had and the show fell back to a window, as it does for a missing
// mode; empty otherwise.
std::string missingModeNote(const ShowOptions& options, const GlWindow& window);
