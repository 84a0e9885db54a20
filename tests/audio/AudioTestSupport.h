// Test music made on the spot (tone sweeps encoded to MP3), an independent decode
// of it, and the output captured by SDL's disk audio driver.
#pragma once

#include "audio/SoundLibrary.h"
#include "audio/sdl/SdlSoundLibrary.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

using Pcm = std::vector<int16_t>; // interleaved stereo unless said otherwise

// A rising sweep on the left and a falling one on the right, so a shift by one
// frame or a swap of channels shows.
Pcm toneSweep(double seconds, int rateHz, int channels);

std::string writeSweepMp3(const std::string& path, double seconds, int rateHz = 44100, int channels = 2);

// The whole file through libmpg123 directly: gapless, 44.1 kHz 16-bit stereo.
Pcm decodeWhole(const std::string& path);

// Routes the default sound library's output to a file (or nowhere, or to a driver
// that does not exist) for the lifetime of the object.
class AudioDriver {
public:
    static AudioDriver disk(const std::string& captureFile);
    static AudioDriver named(const char* driver);
    ~AudioDriver();
    AudioDriver(AudioDriver&&) = default;

private:
    AudioDriver() = default;
};
Pcm readCapture(const std::string& path);

// Index of the first (last) frame with a sample whose magnitude exceeds threshold; -1: none.
long firstLoudFrame(const Pcm& pcm, int threshold = 0);
long lastLoudFrame(const Pcm& pcm, int threshold = 0);
// Frames from `from` in a equal frames from `bFrom` in b, within `tolerance` in each
// sample, counted up to the first difference.
long matchingFrames(const Pcm& a, long from, const Pcm& b, long bFrom, int tolerance = 0);
