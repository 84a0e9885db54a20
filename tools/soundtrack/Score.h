// The arrangement: every note of the piece, in beats of the show.
#pragma once

#include "tools/soundtrack/Note.h"

#include <vector>

// Ordered by start; the same on every call.
std::vector<Note> buildScore();
