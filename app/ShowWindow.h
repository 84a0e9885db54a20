// How the show's options become its window: the size it is made at, the kind of
// fullscreen, and what to tell a user whose display lacks the size asked for.
#pragma once

#include "app/ShowOptions.h"
#include "platform/GlWindow.h"

#include <string>

// Makes `window` as the options ask: the show's own mode change by default and for
// --size, the desktop covered at its own size for --native and wherever the desktop
// sets no modes. The result is create's.
bool createShowWindow(GlWindow& window, InstanceHandle instance, WindowProc proc, const ShowOptions& options);

// Whether the whole frame is drawn for the window's size rather than for 640x480:
// asked for, or the only way to fill a screen whose mode cannot be set.
bool drawsForTheWindow(const ShowOptions& options);

// One line for standard error when the fullscreen asked for with --size or --native
// could not be had and the show fell back to a window, as it does for a missing
// mode, or when the desktop sets no modes and the show covers it instead; empty
// otherwise.
std::string missingModeNote(const ShowOptions& options, const GlWindow& window);

// One line for standard error when the fixed --scale asked for is above what the
// output holds, so the frame is drawn at the output's own scale; empty otherwise.
std::string scaleNote(const ShowOptions& options, const GlWindow& window);
