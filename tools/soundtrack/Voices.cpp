// The instruments, each a small generator run from its note's first frame, so a
// note sounds the same whichever span of the mix it is rendered into.
#include "tools/soundtrack/Voices.h"

#include "tools/soundtrack/Dsp.h"
#include "tools/soundtrack/Soundtrack.h"

#include <algorithm>
#include <cmath>

using namespace dsp;

namespace {
// Turns one note into sound and adds it to a span of the mix. renderNote picks the generator
// struct for the voice, and run calls its next once per frame, in order, with t in seconds since
// the note began. Oscillator phases, noise and filters live in the generator, so a skipped frame
// would change everything after it. Gain, ducking, the gate, the end fade and the reverb send are
// applied in run, guided by the small per-voice functions at the end.
constexpr float beatSeconds = 1.0f / 3.0f;

float heldSeconds(const Note& n)
{
    return n.length * beatSeconds;
}

struct Kick {
    Sine body;
    Noise click;
    explicit Kick(const Note& n) : click(n.seed) {}
    void next(float t, float& l, float& r)
    {
        // The pitch drops quickly towards 46 Hz, which gives the thump. The factor t * 500 fades
        // the body in over 2 ms; the click is added after it and so keeps its sharp edge.
        float hz = 46.0f + 120.0f * decay(t, 0.03f);
        float v = body.next(hz) * decay(t, 0.2f) * std::fmin(1.0f, t * 500.0f);
        v += click.next() * decay(t, 0.003f) * 0.25f;
        // The tanh rounds off the peaks and keeps both channels below 0.95.
        l = r = portable::tanh(1.6f * v) * 0.95f;
    }
};

struct Snare {
    Sine tone1, tone2;
    Noise noiseL, noiseR;
    Svf hpL, hpR;
    // Different seeds give each side its own noise and so width, while the body is the same on
    // both and stays in the middle.
    explicit Snare(const Note& n) : noiseL(n.seed), noiseR(n.seed + 77)
    {
        // A higher tone cuts more of the low noise: 1200 Hz at 0, 3200 Hz at 1. This is what makes
        // a roll brighten as it goes.
        hpL.tune(1200.0f + 2000.0f * n.tone, 0.1f);
        hpR = hpL;
    }
    void next(float t, float& l, float& r)
    {
        float body = tone1.next(190.0f) * decay(t, 0.05f) * 0.5f + tone2.next(330.0f) * decay(t, 0.03f) * 0.25f;
        float env = decay(t, 0.11f);
        l = body + hpL.run(noiseL.next()).high * env * 0.7f;
        r = body + hpR.run(noiseR.next()).high * env * 0.7f;
    }
};

struct Clap {
    Noise noiseL, noiseR;
    Svf bpL, bpR;
    explicit Clap(const Note& n) : noiseL(n.seed), noiseR(n.seed + 5)
    {
        bpL.tune(1300.0f, 0.5f);
        bpR = bpL;
    }
    void next(float t, float& l, float& r)
    {
        // For the first 24 ms the envelope restarts every 8 ms, giving three quick bursts; a
        // longer one then starts as the tail, like several hands not quite together.
        float env = t < 0.024f ? decay(std::fmod(t, 0.008f), 0.004f) : decay(t - 0.024f, 0.12f);
        l = bpL.run(noiseL.next()).band * env * 1.6f;
        r = bpR.run(noiseR.next()).band * env * 1.6f;
    }
};

// Six detuned squares and noise, high-passed: the metal of hats and cymbals.
struct Metal {
    Square partials[6];
    Noise noise;
    Svf hp;
    // Sets how slowly the sound decays, not how long the note is rendered; noteFrames decides
    // that.
    float length;
    Pan pan;
    Metal(uint32_t seed, float panning, float seconds, float cutoff) : noise(seed), length(seconds), pan(panning)
    {
        hp.tune(cutoff, 0.2f);
    }
    float sample(float t)
    {
        // The ratios are not whole numbers, so the squares clash instead of forming a pitch. Their
        // base frequencies, 540 to about 1160 Hz, lie well below the cutoffs used, so mostly their
        // upper harmonics remain.
        static constexpr float ratios[6] = {1.0f, 1.342f, 1.2312f, 1.6532f, 1.9523f, 2.1523f};
        float v = noise.next() * 0.6f;
        for (int i = 0; i < 6; ++i)
            v += partials[i].next(540.0f * ratios[i]) * 0.1f;
        return hp.run(v).high * decay(t, length);
    }
};

struct Hat {
    Metal metal;
    Hat(const Note& n, bool open) : metal(n.seed, n.pan, open ? 0.16f : 0.028f, 7000.0f) {}
    void next(float t, float& l, float& r)
    {
        float v = metal.sample(t);
        l = v * metal.pan.left;
        r = v * metal.pan.right;
    }
};

struct Crash {
    // Each side has its own noise, decay and cutoff, which makes the cymbal wide. The note's pan
    // is not applied.
    Metal left, right;
    explicit Crash(const Note& n) : left(n.seed, 0, 1.4f, 4000.0f), right(n.seed + 99, 0, 1.3f, 4200.0f) {}
    void next(float t, float& l, float& r)
    {
        l = left.sample(t);
        r = right.sample(t);
    }
};

struct Impact {
    Sine boom;
    Noise noise;
    Svf lp;
    explicit Impact(const Note& n) : noise(n.seed) { lp.tune(900.0f, 0.1f); }
    void next(float t, float& l, float& r)
    {
        float v = boom.next(32.0f + 90.0f * decay(t, 0.12f)) * decay(t, 0.8f) * std::fmin(1.0f, t * 400.0f);
        v += lp.run(noise.next()).low * decay(t, 0.25f) * 0.8f;
        l = r = portable::tanh(1.3f * v);
    }
};

// Noise through a band-pass sweeping up over the note, swelling as it goes.
struct Riser {
    Noise noiseL, noiseR;
    Svf bpL, bpR;
    float seconds;
    int counter = 0;
    explicit Riser(const Note& n) : noiseL(n.seed), noiseR(n.seed + 3), seconds(heldSeconds(n)) {}
    void next(float t, float& l, float& r)
    {
        float x = std::fmin(t / seconds, 1.0f);
        // The filter is retuned every 32 frames, under a millisecond, to save work. The counter
        // starts at 0, so the first frame tunes it before it is used; the other generators with a
        // counter rely on this too.
        if (counter++ % 32 == 0) {
            // Rises five octaves, from 300 to 9600 Hz, and passes about 1700 Hz halfway.
            bpL.tune(300.0f * portable::exp2(x * 5.0f), 0.6f);
            bpR.tune(300.0f * portable::exp2(x * 5.0f), 0.6f);
        }
        // The swell is only a quarter of its height at the midpoint, and the last 20 ms fade out.
        // Past the note's end the fade factor turns negative and the noise would grow again, so a
        // riser must not be given a tail.
        float env = x * x * std::fmin(1.0f, (seconds - t) * 50.0f);
        l = bpL.run(noiseL.next()).band * env;
        r = bpR.run(noiseR.next()).band * env;
    }
};

// A falling tone: the floor dropping away.
struct Downer {
    Saw saw;
    Sine sine;
    Svf lp;
    float seconds;
    explicit Downer(const Note& n) : seconds(heldSeconds(n)) { lp.tune(1200.0f, 0.3f); }
    void next(float t, float& l, float& r)
    {
        float x = std::fmin(t / seconds, 1.0f);
        // Falls three octaves, from 220 to 27.5 Hz, with the sine an octave lower. The level
        // reaches zero at the end of the note and stays there, since x is capped at 1.
        float hz = 220.0f * portable::exp2(-x * 3.0f);
        float v = (lp.run(saw.next(hz)).low * 0.5f + sine.next(hz * 0.5f)) * (1.0f - x) * std::fmin(1.0f, t * 200.0f);
        l = r = v;
    }
};

// The black-out's hits: short and dry, gone before the next.
struct Hit {
    Sine body;
    Noise noise;
    Svf bp;
    explicit Hit(const Note& n) : noise(n.seed) { bp.tune(2500.0f, 0.3f); }
    void next(float t, float& l, float& r)
    {
        // The decays are far shorter than the 167 ms between two hits, so each stands alone.
        float v = body.next(50.0f + 140.0f * decay(t, 0.02f)) * decay(t, 0.035f) * std::fmin(1.0f, t * 500.0f);
        v += bp.run(noise.next()).band * decay(t, 0.025f) * 1.2f;
        l = r = portable::tanh(1.5f * v);
    }
};

struct BassLine {
    Saw saw1, saw2;
    Sine sub;
    Svf lp;
    float hz, held, base;
    int counter = 0;
    explicit BassLine(const Note& n) : hz(midiHz(n.pitch)), held(heldSeconds(n)), base(120.0f + 1400.0f * n.tone) {}
    void next(float t, float& l, float& r)
    {
        // Each note opens bright and closes towards base, which the note's tone sets: 400 Hz at a
        // tone of 0.2.
        if (counter++ % 16 == 0)
            lp.tune(base * (1.0f + 3.0f * decay(t, 0.07f)), 0.35f);
        // The second saw is slightly sharp, so the pair drifts slowly in and out of phase. The sub
        // is added after the filter, so the low end stays full even when the tone is dark.
        float v = lp.run(saw1.next(hz) * 0.6f + saw2.next(hz * 1.006f) * 0.4f).low + sub.next(hz) * 0.7f;
        l = r = v * envelope(t, 0.003f, held, 0.03f);
    }
};

// Three detuned saws spread across the field, through a slow low-pass.
struct Pad {
    Saw saws[3];
    Svf lpL, lpR;
    float hz, held;
    double startBeat;
    Pan pan;
    int counter = 0;
    explicit Pad(const Note& n) : hz(midiHz(n.pitch)), held(heldSeconds(n)), startBeat(n.beat), pan(n.pan)
    {
        // Spread starting phases keep the three saws from jumping together at the start of the
        // note.
        saws[1].phase = 0.33f;
        saws[2].phase = 0.67f;
    }
    void next(float t, float& l, float& r)
    {
        if (counter++ % 32 == 0) {
            // Three beats pass each second, so this is the current beat of the show, not the
            // note's start. A held chord therefore follows the brightness curve: a pad begun at
            // 188 reads beat 191 after one second.
            float bright = padBrightness(startBeat + t * 3.0);
            // Squaring keeps low values dark: 0.5 gives 1500 Hz and 0.85 about 3860 Hz.
            lpL.tune(250.0f + 5000.0f * bright * bright, 0.15f);
            lpR.tune(250.0f + 5000.0f * bright * bright, 0.15f);
        }
        // The flat saw goes left, the sharp one right and the true one to both sides. The detune
        // is about 8 cents each way.
        float a = saws[0].next(hz * 0.9954f), b = saws[1].next(hz), c = saws[2].next(hz * 1.0046f);
        float env = envelope(t, 0.25f, held, 0.6f);
        l = lpL.run(a + b * 0.7f).low * env * pan.left;
        r = lpR.run(c + b * 0.7f).low * env * pan.right;
    }
};

struct Lead {
    Saw saw;
    Square square;
    Sine vibrato;
    Svf lp;
    float hz, held, cutoff;
    Pan pan;
    int counter = 0;
    explicit Lead(const Note& n) : hz(midiHz(n.pitch)), held(heldSeconds(n)), cutoff(1200.0f + 3500.0f * n.tone), pan(n.pan) {}
    void next(float t, float& l, float& r)
    {
        if (counter++ % 16 == 0)
            lp.tune(cutoff * (1.0f + 1.5f * decay(t, 0.1f)), 0.25f);
        // Vibrato waits 0.12 s and reaches full depth, about 7 cents, at 0.37 s, so short notes
        // stay nearly straight and long ones come alive.
        float depth = std::fmin(1.0f, std::fmax(0.0f, (t - 0.12f) * 4.0f)) * 0.004f;
        float f = hz * (1.0f + depth * vibrato.next(5.5f));
        float v = lp.run(saw.next(f) * 0.6f + square.next(f * 0.5f) * 0.3f).low;
        v *= envelope(t, 0.005f, held, 0.09f);
        l = v * pan.left;
        r = v * pan.right;
    }
};

struct Pluck {
    Saw saw1, saw2;
    Svf lp;
    float hz, base;
    Pan pan;
    int counter = 0;
    explicit Pluck(const Note& n) : hz(midiHz(n.pitch)), base(300.0f + 3000.0f * n.tone), pan(n.pan) {}
    void next(float t, float& l, float& r)
    {
        if (counter++ % 16 == 0)
            lp.tune(base + 5000.0f * decay(t, 0.05f), 0.4f);
        // The level depends on the decay alone, so the length written in the score has no effect
        // here. The fade-in takes 1 ms.
        float v = lp.run(saw1.next(hz) + saw2.next(hz * 1.003f)).low * decay(t, 0.22f) * std::fmin(1.0f, t * 1000.0f);
        l = v * pan.left;
        r = v * pan.right;
    }
};

template <class Generator>
void run(Generator generator, const Note& note, const MixSpan& span)
{
    // Beat 32, for example, falls on frame (32 - 0.2) * 14700 = 467460.
    const int64_t start = std::llround(soundtrack::beatFrame(note.beat));
    const int64_t last = start + noteFrames(note), stop = std::min(last, span.end);
    constexpr float fadeFrames = 441; // every tail ends in 10 ms, not a click
    const bool ducked = isDucked(note.voice), gated = isGated(note.voice);
    const float send = reverbSend(note.voice);
    for (int64_t f = std::max<int64_t>(start, 0); f < stop; ++f) {
        float l, r;
        // Runs even for frames before the span and only then skips them, so phases, noise and
        // filters arrive in the state they would have in a single pass. Spans can then be joined
        // without a seam.
        generator.next(float(f - start) / sampleRate, l, r);
        if (f < span.begin)
            continue;
        // These envelopes cover the whole piece and take f itself, while the output buffers start
        // at the span's first frame.
        float gain = note.gain * (ducked ? span.duck[f] : 1.0f) * (gated ? span.gate[f] : 1.0f);
        // Counted from the note's own end, not from the span's, so a note that crosses into the
        // next span is not faded at the border.
        if (last - f < int64_t(fadeFrames))
            gain *= float(last - f) / fadeFrames;
        span.left[f - span.begin] += l * gain;
        span.right[f - span.begin] += r * gain;
        if (send > 0) {
            // The send is taken after ducking, gate and fade, so the reverb hears the note as the
            // mix does.
            span.sendLeft[f - span.begin] += l * gain * send;
            span.sendRight[f - span.begin] += r * gain * send;
        }
    }
}
} // namespace

int64_t noteFrames(const Note& n)
{
    // Indexed by the number of the voice, so the order must match the Voice enum, as in the table
    // of reverbSend. A new voice needs an entry in both and a case in renderNote.
    static constexpr float tailSeconds[] = {0.45f, 0.5f, 0.45f, 0.12f, 0.6f, 4.0f, 3.0f, 0.0f, 0.0f, 0.25f,
                                            0.04f, 0.7f, 0.1f, 0.8f};
    float seconds = heldSeconds(n) + tailSeconds[int(n.voice)];
    // Struck voices ring for a fixed time whatever their length; the others last for their held
    // time plus the tail.
    if (n.voice == Voice::hat || n.voice == Voice::openHat || n.voice == Voice::kick ||
        n.voice == Voice::snare || n.voice == Voice::clap || n.voice == Voice::crash ||
        n.voice == Voice::impact || n.voice == Voice::hit || n.voice == Voice::pluck)
        seconds = tailSeconds[int(n.voice)];
    return int64_t(seconds * sampleRate);
}

bool isDucked(Voice v)
{
    return v == Voice::bass || v == Voice::pad || v == Voice::lead || v == Voice::pluck;
}

float reverbSend(Voice v)
{
    static constexpr float sends[] = {0.0f, 0.25f, 0.35f, 0.0f, 0.1f, 0.2f, 0.1f, 0.3f, 0.2f, 0.0f,
                                      0.0f, 0.35f, 0.4f, 0.45f};
    return sends[int(v)];
}

bool isGated(Voice v)
{
    // The hits sound during the black-out, so the gate must not silence them.
    return v != Voice::hit;
}

void renderNote(const Note& n, const MixSpan& span)
{
    switch (n.voice) {
    case Voice::kick: return run(Kick(n), n, span);
    case Voice::snare: return run(Snare(n), n, span);
    case Voice::clap: return run(Clap(n), n, span);
    case Voice::hat: return run(Hat(n, false), n, span);
    case Voice::openHat: return run(Hat(n, true), n, span);
    case Voice::crash: return run(Crash(n), n, span);
    case Voice::impact: return run(Impact(n), n, span);
    case Voice::riser: return run(Riser(n), n, span);
    case Voice::downer: return run(Downer(n), n, span);
    case Voice::hit: return run(Hit(n), n, span);
    case Voice::bass: return run(BassLine(n), n, span);
    case Voice::pad: return run(Pad(n), n, span);
    case Voice::lead: return run(Lead(n), n, span);
    case Voice::pluck: return run(Pluck(n), n, span);
    }
}
