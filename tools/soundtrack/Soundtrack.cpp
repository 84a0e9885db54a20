// The soundtrack from score to MP3 file.
#include "tools/soundtrack/Soundtrack.h"

#include "tools/soundtrack/Mixdown.h"
#include "tools/soundtrack/Mp3Encoder.h"
#include "tools/soundtrack/Score.h"

#include "output/StagedOutput.h"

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
    std::string ignored;
    std::string* why = error ? error : &ignored;
    // Staged first, so a path that cannot be written fails before the work; an older
    // soundtrack there stays whole until the new one is.
    output::StagedFile out;
    if (!out.open(mp3Path, output::Existing::replace, why))
        return false;
    outerProgress = progress;
    std::vector<int16_t> pcm = renderSoundtrack(soundtrack::frames, progress ? scaledRenderProgress : nullptr);
    Mp3Settings settings; // 44.1 kHz joint stereo at 224 kbit/s, fixed quality
    auto encodeProgress = [progress](double f) {
        if (progress)
            progress(0.3 + 0.7 * f);
    };
    std::vector<uint8_t> mp3 = encodeMp3(pcm, settings, why, encodeProgress);
    if (mp3.empty())
        return false;
    if (!out.write(mp3.data(), mp3.size(), why) || !out.commit(why))
        return false;
    if (progress)
        progress(1.0);
    return true;
}
