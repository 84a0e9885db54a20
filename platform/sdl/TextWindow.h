// A message in a window of the show's own: for a desktop where neither SDL's box nor
// zenity can show it, but a window can still open.
#pragma once

#include "image/TextFont.h"

#include <string>
#include <vector>

// The text broken into lines of at most `columns` characters, at spaces where it can.
std::vector<std::string> wrapText(const std::string& text, size_t columns);

// Shows the text under its title in a window of its own until a key is pressed, the
// window is closed or a closing signal arrives. False when no window could open.
bool showTextWindow(const char* title, const char* text);
