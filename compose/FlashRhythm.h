// The rhythm of the spinning flashes: which table entries fire at a beat, how bright, how turned.
#pragma once

struct FlashRhythm {
    static constexpr int tableSize = 44;
    static constexpr int copies = 7;

    int count;                 // firing table entries (0 when none)
    float alpha[tableSize];    // per firing entry
    float angle[copies];       // degrees, for copy i of every firing entry
};

FlashRhythm flashRhythm(float beat, float strength);
