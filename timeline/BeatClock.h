// The beat clock: show time to the beat and the quantities every layer of a frame reads.
#pragma once

#include "beat/Beat.h"

#include <cstdint>

struct FrameQuantities {
    int32_t ms;       // show time, milliseconds (negative after seeking back)
    float beat;       // B: beats at 180 per minute, -1 at ms 0
    float frac;       // fmod(B, 1), with the sign of B
    float pulse;      // 1 - frac
    float ending;     // L: 1 until beat 558, falling from 1.05 to 0.05 until 562, then 0
    float envelope;   // e: the pulse until beat 558, then 1 - 0.5 L
    int32_t sceneTime;// O: ms x L truncated, milliseconds
    int32_t beatNumber; // n: B truncated toward zero
    bool odd;         // n rem 2 == 1 (negative n is never odd)
    float tileFade;   // f: the tile-ring shade
};

FrameQuantities frameQuantities(int32_t ms);
