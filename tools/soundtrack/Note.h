// One sounding event of the score.
#pragma once

#include <cstdint>

enum class Voice : uint8_t {
    kick, snare, clap, hat, openHat, crash, impact, riser, downer, hit, bass, pad, lead, pluck
};

struct Note {
    Voice voice;
    double beat;        // start, in the show's beats
    float length;       // beats the note is held (tails ring on after it)
    float pitch = 0;    // MIDI note number
    float gain = 1;     // linear
    float pan = 0;      // -1 left .. 1 right
    float tone = 0.5f;  // voice-specific brightness, 0..1
    uint32_t seed = 0;  // noise seed
};

// Frames the note sounds for, its tail included.
int64_t noteFrames(const Note& note);

// Whether the kick's ducking applies (the melodic voices), and whether the
// black-out silences the note (all but its own hits).
bool isDucked(Voice voice);
bool isGated(Voice voice);
float reverbSend(Voice voice); // 0..1 of the voice sent to the room

// How open the pads' filter is at a beat, 0..1: the piece's slow sweeps.
float padBrightness(double beat);
