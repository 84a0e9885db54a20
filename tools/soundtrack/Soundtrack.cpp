// The soundtrack from score to MP3 file.
#include "tools/soundtrack/Soundtrack.h"

#include "tools/soundtrack/Mixdown.h"
#include "tools/soundtrack/Mp3Encoder.h"
#include "tools/soundtrack/Score.h"

#include <cstdio>

namespace {
void (*outerProgress)(double) = nullptr;

// Rendering is the first 30% of the work, encoding the rest.
void scaledRenderProgress(double fraction)
{
    outerProgress(0.3 * fraction);
}
} // namespace

std::vector<int16_t> renderSoundtrack(int64_t frames, void (*progress)(double))
{
    if (frames > soundtrack::frames)
        frames = soundtrack::frames;
    return mixDown(buildScore(), frames < 0 ? 0 : frames, progress);
}

bool writeSoundtrack(const std::string& mp3Path, std::string* error, void (*progress)(double))
{
    // Opened first, so a path that cannot be written fails before the work.
    std::FILE* out = std::fopen(mp3Path.c_str(), "wb");
    if (!out) {
        if (error)
            *error = "cannot write " + mp3Path;
        return false;
    }
    outerProgress = progress;
    std::vector<int16_t> pcm = renderSoundtrack(soundtrack::frames, progress ? scaledRenderProgress : nullptr);
    Mp3Settings settings; // 44.1 kHz joint stereo at 224 kbit/s, fixed quality
    auto encodeProgress = [progress](double f) {
        if (progress)
            progress(0.3 + 0.7 * f);
    };
    std::vector<uint8_t> mp3 = encodeMp3(pcm, settings, error, encodeProgress);
    bool written = !mp3.empty() && std::fwrite(mp3.data(), 1, mp3.size(), out) == mp3.size();
    if (std::fclose(out) != 0)
        written = false;
    if (!written) {
        std::remove(mp3Path.c_str()); // no half-written soundtrack left behind
        if (error && !mp3.empty())
            *error = "cannot write " + mp3Path;
        return false;
    }
    if (progress)
        progress(1.0);
    return true;
}
