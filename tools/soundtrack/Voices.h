// The instruments: each renders one note into a span of the mix.
#pragma once

#include "tools/soundtrack/Note.h"

#include <cstdint>

// The part of the mix being rendered: frames [begin, end) of the piece, with the
// envelope every ducked voice follows and the black-out gate.
struct MixSpan {
    int64_t begin, end;
    float* left;         // end - begin frames
    float* right;
    float* sendLeft;     // the reverb's bus, end - begin frames
    float* sendRight;
    const float* duck;   // whole piece, one gain per frame
    const float* gate;   // whole piece, one gain per frame
};

void renderNote(const Note& note, const MixSpan& span);
