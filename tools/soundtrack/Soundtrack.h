// The show's own soundtrack: an original piece synthesized here, 180 BPM, laid on
// the show's beat grid, and encoded to MP3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtrack {
constexpr int rateHz = 44100;
constexpr double seconds = 204.0;
constexpr int64_t frames = int64_t(seconds * rateHz);
constexpr double framesPerBeat = rateHz / 3.0; // 180 beats a minute
constexpr double beatAtStart = 0.2;            // the show's beat when the music starts

// The frame where a beat of the show falls: beat B at (B - 0.2) / 3 seconds.
inline double beatFrame(double beat)
{
    return (beat - beatAtStart) * framesPerBeat;
}
inline double frameBeat(double frame)
{
    return frame / framesPerBeat + beatAtStart;
}
} // namespace soundtrack

// The piece as interleaved 16-bit stereo at 44.1 kHz, `frames` frames long (the
// first part of it when fewer are asked for). Same samples on every run.
std::vector<int16_t> renderSoundtrack(int64_t frames = soundtrack::frames,
                                      void (*progress)(double fraction) = nullptr);

// Renders and encodes the piece into mp3Path; false with *error set on failure.
bool writeSoundtrack(const std::string& mp3Path, std::string* error,
                     void (*progress)(double fraction) = nullptr);
