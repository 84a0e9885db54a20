// Whole MP3 files decoded by libmpg123 itself, gaplessly: the reference that the
// player's output and the generated soundtrack are held against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

template <typename Sample>
struct DecodedMp3 {
    long rateHz = 0;
    int channels = 0;
    std::vector<Sample> pcm; // interleaved; empty when the file could not be decoded

    long frames() const { return channels > 0 ? long(pcm.size()) / channels : 0; }
};

// In the file's own rate and channels, as 16-bit samples or as floats in -1..1.
DecodedMp3<int16_t> decodeMp3(const std::string& path);
DecodedMp3<float> decodeMp3Float(const std::string& path);

// Converted to 44.1 kHz 16-bit stereo, as the player hands it to the device.
DecodedMp3<int16_t> decodeMp3AsPlayed(const std::string& path);
