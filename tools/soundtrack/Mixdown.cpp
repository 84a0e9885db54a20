// Parallel rendering in spans of three seconds, the kick's ducking, the black-out
// gate, a look-ahead limiter and the fade at the end.
#include "tools/soundtrack/Mixdown.h"

#include "tools/soundtrack/PortableMath.h"
#include "tools/soundtrack/Reverb.h"
#include "tools/soundtrack/Soundtrack.h"
#include "tools/soundtrack/Voices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <thread>

namespace {
using soundtrack::beatFrame;

// Renders the score into a dry stereo bus and a reverb send, then mixes, fades, limits and rounds
// them to 16-bit samples. The gain curves for ducking and black-out hold one value per frame and
// are finished before the threads start. The threads need no lock on the buses, since each claims
// spans from an atomic counter and a span is given its own stretch of the buffers. Reverb, fade
// and limiter then run over the whole length on the calling thread.
constexpr int64_t spanFrames = 3 * soundtrack::rateHz;
constexpr float ceiling = 0.86f; // about -1.3 dBFS, room for the encoder's overshoot
constexpr float masterGain = 0.55f;
constexpr float reverbWet = 0.12f;

int64_t frameOf(double beat)
{
    return std::llround(beatFrame(beat));
}

// After every kick the melodic voices dip and swell back.
std::vector<float> duckEnvelope(const std::vector<Note>& score, int64_t frames)
{
    std::vector<float> duck(size_t(frames), 1.0f);
    for (const Note& n : score) {
        if (n.voice != Voice::kick && n.voice != Voice::impact)
            continue;
        int64_t start = std::max<int64_t>(0, frameOf(n.beat));
        int64_t stop = std::min(frames, start + int64_t(0.3 * soundtrack::rateHz));
        for (int64_t f = start; f < stop; ++f) {
            float t = float(f - start) / float(soundtrack::rateHz);
            // The gain drops to 0.45 at the hit, is back at about 0.8 after 0.07 s and at 0.99
            // when the 0.3 s end. Where two hits overlap, the lower gain wins.
            duck[size_t(f)] = std::min(duck[size_t(f)], 1.0f - 0.55f * portable::exp(-t / 0.07f));
        }
    }
    return duck;
}

// Silence from beat 396 to 400 but for the hits, with short ramps against clicks.
std::vector<float> blackOutGate(int64_t frames)
{
    std::vector<float> gate(size_t(frames), 1.0f);
    int64_t closing = frameOf(395.96), closed = frameOf(396), opening = frameOf(399.99), open = frameOf(400);
    // A render that ends before the ramp starts keeps a gate of all ones. Neither ramp can divide
    // by zero, as its branch is reached only when its two ends differ.
    for (int64_t f = std::max<int64_t>(0, closing); f < std::min(frames, open); ++f) {
        if (f < closed)
            gate[size_t(f)] = float(closed - f) / float(closed - closing);
        else if (f < opening)
            gate[size_t(f)] = 0.0f;
        else
            gate[size_t(f)] = float(f - opening) / float(open - opening);
    }
    return gate;
}

struct Bus {
    std::vector<float> left, right;
    explicit Bus(int64_t frames) : left(size_t(frames), 0.0f), right(size_t(frames), 0.0f) {}
};

void renderSpans(const std::vector<Note>& score, int64_t frames, const std::vector<float>& gate, Bus& mix,
                 Bus& send, void (*progress)(double))
{
    const std::vector<float> duck = duckEnvelope(score, frames);
    std::vector<int64_t> starts, ends;
    for (const Note& n : score) {
        starts.push_back(frameOf(n.beat));
        ends.push_back(starts.back() + noteFrames(n));
    }
    // Rounded up, so the last span may be short: 7 seconds make three spans, the last of one
    // second.
    const int64_t spans = (frames + spanFrames - 1) / spanFrames;
    std::atomic<int64_t> nextSpan{0}, done{0};
    auto work = [&](bool reports) {
        for (int64_t s; (s = nextSpan++) < spans;) {
            MixSpan span{s * spanFrames, std::min(frames, (s + 1) * spanFrames), nullptr, nullptr, nullptr, nullptr,
                         duck.data(), gate.data()};
            span.left = mix.left.data() + span.begin;
            span.right = mix.right.data() + span.begin;
            span.sendLeft = send.left.data() + span.begin;
            span.sendRight = send.right.data() + span.begin;
            // Stops at the first note that starts at or after the span's end, so the score must be
            // sorted by beat or notes would go missing. A note that crosses a border is rendered
            // once for each span it touches.
            for (size_t i = 0; i < score.size() && starts[i] < span.end; ++i)
                if (ends[i] > span.begin)
                    renderNote(score[i], span);
            ++done;
            // Only the calling thread reports, so progress need not be thread-safe, though done
            // counts the spans of all threads.
            if (reports && progress)
                progress(double(done) / double(spans));
        }
    };
    std::vector<std::thread> helpers;
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Counts from 1 because the calling thread works too. The helpers use this function's locals
    // by reference and must be joined before it returns.
    for (unsigned i = 1; i < cores; ++i)
        helpers.emplace_back(work, false);
    work(true);
    for (auto& t : helpers)
        t.join();
}

// Gain that keeps the peaks under the ceiling: the least gain needed over the
// look-ahead, smoothed down over it and released slowly.
std::vector<float> limiterGain(const std::vector<float>& left, const std::vector<float>& right)
{
    const size_t n = left.size(), lookahead = 128;
    std::vector<float> need(n), held(n), gain(n);
    // A peak of 1.72 needs a gain of 0.5; the 1e-9 keeps silence from dividing by zero.
    for (size_t i = 0; i < n; ++i)
        need[i] = std::min(1.0f, ceiling / std::max(1e-9f, std::max(std::fabs(left[i]), std::fabs(right[i]))));
    std::deque<size_t> window; // indices of increasing need over [i, i + lookahead)
    for (size_t j = 0, i = 0; i < n; ++i) {
        for (; j < std::min(n, i + lookahead); ++j) {
            // An earlier entry that needs no less gain leaves the window sooner and can never be
            // its minimum again. The front is thus always the least need, and each index is pushed
            // only once.
            while (!window.empty() && need[window.back()] >= need[j])
                window.pop_back();
            window.push_back(j);
        }
        while (window.front() < i)
            window.pop_front();
        held[i] = need[window.front()];
    }
    double sum = 0;
    const float release = 1.0f / (0.05f * float(soundtrack::rateHz));
    float last = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        // sum holds the last 128 held values less 128, with frames before the start counted as 1.
        // At a peak all the values averaged are at or below its need, so the average has come down
        // in time.
        sum += held[i] - (i >= lookahead ? held[i - lookahead] : 1.0f);
        float smooth = float((sum + double(lookahead)) / double(lookahead));
        // Covers peaks in the first 128 frames, where the assumed ones would hold the average too
        // high.
        smooth = std::min(smooth, held[i]);
        // Falls at once with smooth, but rises by only a small share of the gap to 1 per frame.
        last = std::min(smooth, last + (1.0f - last) * release);
        gain[i] = last;
    }
    return gain;
}

// Half a cosine from 1 at beat 604 to 0 at soundtrack::frames, the length of the whole piece, so a
// shorter render is not faded at its own end. The cap on x stops the cosine from rising again
// beyond it.
float fadeAtEnd(int64_t f)
{
    double beat = soundtrack::frameBeat(double(f));
    if (beat < 604)
        return 1.0f;
    double x = std::min(1.0, (beat - 604) / (soundtrack::frameBeat(double(soundtrack::frames)) - 604));
    return float(0.5 + 0.5 * portable::cos(x * 3.14159265358979323846));
}
} // namespace

std::vector<int16_t> mixDown(const std::vector<Note>& score, int64_t frames, void (*progress)(double))
{
    Bus mix(frames), room(frames);
    const std::vector<float> gate = blackOutGate(frames);
    renderSpans(score, frames, gate, mix, room, progress);
    // Runs on the whole send after the threads have joined, since a reverb tail carries over span
    // borders.
    reverberate(room.left, room.right);
    std::vector<float>& left = mix.left;
    std::vector<float>& right = mix.right;
    for (size_t i = 0; i < left.size(); ++i) {
        float wet = reverbWet * gate[i]; // the room falls silent with the black-out too
        float g = masterGain * fadeAtEnd(int64_t(i));
        left[i] = (left[i] + room.left[i] * wet) * g;
        right[i] = (right[i] + room.right[i] * wet) * g;
    }
    // Measured after the fade and the master gain, so the limiter sees the final levels.
    const std::vector<float> gain = limiterGain(left, right);
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        pcm[2 * i] = int16_t(std::lrint(std::clamp(left[i] * gain[i], -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i + 1] = int16_t(std::lrint(std::clamp(right[i] * gain[i], -1.0f, 1.0f) * 32767.0f));
    }
    return pcm;
}
