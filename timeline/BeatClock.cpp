// Beat clock and per-frame quantities.
#include "timeline/BeatClock.h"

#include <cmath>

namespace {

// Derives a frame's quantities from its time alone, keeping no state: the beat comes first, and
// the pulse, ending, envelope and tile fade all follow from it.
float endingFactor(float b)
{
    if (b < 558.0f)
        return 1.0f;
    if (b < 562.0f)
        return static_cast<float>(1.0 - 0.25 * (b - 558.0) + 0.05);
    return 0.0f;
}

float tileFade(float b)
{
    if (b < 32.0f)
        return 1.0f;
    if (b < 160.0f)
        return 0.1f;
    if (b < 192.0f) {
        // Beat 176 gives x = 0.5 and a fade of 0.325.
        double x = (b - 160.0) / 32.0;
        return static_cast<float>(0.1 + 0.9 * x * x);
    }
    return 1.0f;
}

} // namespace

FrameQuantities frameQuantities(int32_t ms)
{
    FrameQuantities q{};
    q.ms = ms;
    q.beat = beatAt(ms);
    q.frac = std::fmod(q.beat, 1.0f);
    q.pulse = 1.0f - q.frac;
    q.ending = endingFactor(q.beat);
    // At beat 558 the ending is 1.05, so the envelope is 0.475; from 562 it stays at 1.
    q.envelope = q.beat < 558.0f ? q.pulse : static_cast<float>(1.0 - 0.5 * q.ending);
    q.sceneTime = static_cast<int32_t>(static_cast<double>(static_cast<float>(ms)) * q.ending);
    q.beatNumber = static_cast<int32_t>(q.beat);
    q.odd = q.beatNumber % 2 == 1;
    q.tileFade = tileFade(q.beat);
    return q;
}
