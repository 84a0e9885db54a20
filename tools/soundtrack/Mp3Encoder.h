// MP3 encoding of 16-bit PCM over libmp3lame: constant bit rate, fixed settings and
// an info frame that carries the encoder delay and padding, so gapless decoders
// give back exactly the samples that went in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Mp3Settings {
    int rateHz = 44100;
    int channels = 2;      // 1 or 2; samples interleaved
    int kbps = 224;
    int quality = 5;       // the encoder's 0 (best, slowest) to 9
};

// The encoded file's bytes, or empty with *error set.
// progress, when given, hears the fraction of the samples encoded so far.
std::vector<uint8_t> encodeMp3(const std::vector<int16_t>& samples, const Mp3Settings& settings,
                               std::string* error, const std::function<void(double)>& progress = {});
