// Where an error box can reach the viewer: an X display SDL draws its own box on, a
// Wayland display where zenity draws it, or nowhere (the text then goes to standard
// error).
#pragma once

enum class BoxDisplay { none, x11, wayland };

// Looked up anew for each box: the display may have gone since the show started.
BoxDisplay displayForBox();

// Shows an error box with zenity and waits for it. True only when the viewer saw it:
// zenity missing, failing to start, or ending on an error of its own is false.
bool showZenityBox(const char* title, const char* text);
