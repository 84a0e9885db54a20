// The piece, section by section on the show's beats: intro, first groove, the
// orbiting build-up and its collapse, the main part, the turn, the second part,
// the black-out with its three hits, the last and fullest part, the outro.
#include "tools/soundtrack/Score.h"

#include "tools/soundtrack/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the whole piece as one list of notes, timed in beats of the show. Each section function
// appends its drums, chords, bass and melody to a shared Score, and buildScore runs the sections,
// cuts short gaps before two drops and sorts the result by start. Harmony comes from chordAt,
// which depends on the absolute beat alone, so pads, bass and arpeggios in a bar agree without
// passing chords around. padBrightness stands apart: it is a curve over the same beats that the
// pad instrument reads while a note sounds.
struct Chord {
    float root;     // bass note
    float tones[3]; // pad voicing
};
// A minor: i VI III VII, and for the second part iv i VI V.
constexpr Chord am{33, {57, 60, 64}}, fMaj{29, {53, 57, 60}}, cMaj{36, {55, 60, 64}}, gMaj{31, {55, 59, 62}},
    dm{38, {53, 57, 62}}, eMaj{28, {52, 56, 59}};
constexpr Chord mainProgression[4] = {am, fMaj, cMaj, gMaj};
constexpr Chord secondProgression[4] = {dm, am, fMaj, eMaj};
// The last chord fills two bars, so beats 328 to 336 stay on one harmony while the filter opens
// again.
constexpr Chord turnProgression[4] = {fMaj, gMaj, eMaj, eMaj};

struct Phrase {
    float at, length, pitch; // beats into the 16-beat phrase, beats, MIDI note
};
// In this table and the two below, each note starts where the one before it ends and the last ends
// at beat 16, so phrases placed 16 beats apart join without a hole or an overlap.
constexpr Phrase melodyA[] = {{0, 1, 76},    {1, .5, 79},  {1.5, .5, 81}, {2, 1.5, 76}, {3.5, .5, 74},
                              {4, 1, 72},    {5, .5, 74},  {5.5, .5, 76}, {6, 2, 77},   {8, 1, 76},
                              {9, .5, 79},   {9.5, .5, 84}, {10, 1.5, 79}, {11.5, .5, 76}, {12, 1, 74},
                              {13, .5, 71},  {13.5, .5, 74}, {14, 2, 79}};
constexpr Phrase melodyB[] = {{0, .5, 81},   {.5, .5, 79}, {1, 1, 76},    {2, 1, 81},   {3, 1, 84},
                              {4, 1.5, 81},  {5.5, .5, 79}, {6, 1, 77},   {7, 1, 76},   {8, .5, 79},
                              {8.5, .5, 76}, {9, 1, 72},   {10, 1, 76},   {11, 1, 79},  {12, 1.5, 79},
                              {13.5, .5, 77}, {14, 1, 74}, {15, 1, 71}};
constexpr Phrase melodyC[] = {{0, 1, 74},    {1, .5, 77},  {1.5, .5, 81}, {2, 2, 77},   {4, 1, 76},
                              {5, .5, 72},   {5.5, .5, 76}, {6, 2, 81},   {8, 1, 77},   {9, 1, 76},
                              {10, 1, 72},   {11, 1, 77},  {12, 1.5, 76}, {13.5, .5, 74}, {14, 1, 71},
                              {15, 1, 68}};

bool in(double beat, double from, double to)
{
    // The end is excluded, so beat 336 belongs to the second part and not also to the turn.
    return beat >= from && beat < to;
}

class Score {
public:
    std::vector<Note> notes;

    void add(Voice voice, double beat, float length, float pitch, float gain, float pan = 0, float tone = 0.5f)
    {
        // Each note takes the next seed, which starts its noise in the instruments. Adding or
        // moving a call therefore changes the noise of the notes added after it.
        notes.push_back({voice, beat, length, pitch, gain, pan, tone, seed++});
    }

    // Length and pitch are zero because these struck voices last a fixed time, set in noteFrames,
    // and do not read a pitch.
    void accent(double beat)
    {
        add(Voice::impact, beat, 0, 0, 1.0f);
        add(Voice::crash, beat, 0, 0, 0.45f);
        add(Voice::clap, beat, 0, 0, 0.5f);
        add(Voice::snare, beat, 0, 0, 0.4f, 0, 1);
    }

    // A breath before a drop: what would start in the half beat before it is left out.
    void gapBefore(double beat)
    {
        // Works only on notes already added, so it must run after the section that leads into the
        // drop. For beat 160 it drops starts from 159.5 up to but not including 160. Notes that
        // began earlier keep ringing, and the drop's own accent is untouched.
        std::erase_if(notes, [beat](const Note& n) {
            return n.beat >= beat - 0.5 && n.beat < beat && n.voice != Voice::riser;
        });
    }

    void pads(const Chord& chord, double beat, float gain, bool orbit, float length = 4)
    {
        for (int i = 0; i < 3; ++i) {
            // The pan is fixed when the note starts, so the circling is heard from chord to chord.
            // A full turn takes about 16 beats (6.283 / 0.39), and the three tones sit 2.7 beats
            // apart on it. Without orbit they stand still at -0.8, 0 and 0.8.
            float pan = orbit ? float(portable::sin((beat + i * 2.7) * 0.39)) * 0.9f : float(i - 1) * 0.8f;
            add(Voice::pad, beat, length, chord.tones[i], gain, pan);
        }
    }

    // Here and in arpBar, bar is the beat on which the bar starts, not a bar number. Without
    // rolling, notes fall on 0.5, 1.5, 2.5 and 3.5, an octave above the root.
    void bassBar(const Chord& chord, double bar, float gain, float tone, bool rolling)
    {
        static constexpr float rolls[8] = {0, 12, 0, 12, 0, 7, 12, 7};
        for (int i = 0; i < 8; ++i) {
            if (!rolling && i % 2 == 0)
                continue; // off-beats only, between the kicks
            add(Voice::bass, bar + i * 0.5, 0.45f, chord.root + (rolling ? rolls[i] : 12), gain, 0, tone);
        }
    }

    void arpBar(const Chord& chord, double bar, float gain, float tone, float octave = 12)
    {
        // Runs up the chord and back down, twice a bar, with neighbouring notes on opposite sides.
        static constexpr int order[4] = {0, 1, 2, 1};
        for (int i = 0; i < 8; ++i)
            add(Voice::pluck, bar + i * 0.5, 0.5f, chord.tones[order[i % 4]] + octave, gain, i % 2 ? 0.6f : -0.6f,
                tone);
    }

    // Each note with two ping-pong echoes a dotted eighth apart.
    template <size_t count>
    void melody(const Phrase (&phrase)[count], double start, float gain, float transpose = 0, float tone = 0.7f)
    {
        for (const Phrase& p : phrase) {
            add(Voice::lead, start + p.at, p.length * 0.9f, p.pitch + transpose, gain, 0, tone);
            // The echoes are ordinary lead notes, 0.75 and 1.5 beats late, each quieter, shorter
            // and duller than the last. They can reach past the phrase's end into the next one.
            add(Voice::lead, start + p.at + 0.75, p.length * 0.6f, p.pitch + transpose, gain * 0.3f, -0.6f, tone * 0.6f);
            add(Voice::lead, start + p.at + 1.5, p.length * 0.5f, p.pitch + transpose, gain * 0.13f, 0.6f, tone * 0.4f);
        }
    }

    // The main tune: its first half (A) or its answer (B).
    void phrase(bool first, double start, float gain, float transpose = 0, float tone = 0.6f)
    {
        if (first)
            melody(melodyA, start, gain, transpose, tone);
        else
            melody(melodyB, start, gain, transpose, tone);
    }

    void snareRoll(double from, double to, double step, float fromGain, float toGain)
    {
        // The end is excluded, and the small margin stops a rounding error from adding a stroke
        // there. A roll from 30 to 32 in steps of 0.25 has eight strokes; the last, at 31.75, has
        // x = 0.875, so gain and tone stop just short of their end values. The step must be above
        // zero or the loop would not end.
        for (double b = from; b < to - 1e-9; b += step) {
            float x = float((b - from) / (to - from));
            add(Voice::snare, b, 0, 0, fromGain + (toGain - fromGain) * x, 0, x);
        }
    }

private:
    uint32_t seed = 1;
};

// The beat must not be negative, or the index would be too. The sections begin on multiples of 16
// beats, so each starts on the first chord of its progression: 336 / 4 = 84, and 84 % 4 = 0.
const Chord& chordAt(double beat)
{
    int bar = int(std::floor(beat / 4)) % 4;
    if (in(beat, 320, 336))
        return turnProgression[bar];
    if (in(beat, 336, 396))
        return secondProgression[bar];
    return mainProgression[bar];
}

void intro(Score& s)
{
    // The music begins at beat 0.2. A pad placed at beat 0 would start before the first frame and
    // be heard from partway through its attack.
    for (int bar = 0; bar < 32; bar += 4)
        s.pads(chordAt(bar), bar == 0 ? 0.2 : bar, 0.09f, false);
    for (int bar = 8; bar < 32; bar += 4)
        s.arpBar(chordAt(bar), bar, 0.05f + 0.002f * float(bar), float(bar) / 40.0f);
    for (int b = 16; b < 32; ++b)
        s.add(Voice::hat, b + 0.5, 0, 0, 0.05f + 0.004f * float(b - 16), 0.3f);
    // Eight beats long, so its swell peaks exactly at the accent on beat 32. The other risers are
    // also placed by where they end.
    s.add(Voice::riser, 24, 8, 0, 0.18f);
    s.snareRoll(30, 32, 0.25, 0.1f, 0.35f);
}

// Drums of one beat in a groove: kick on every beat or on even ones with the
// snare between, hats on the off-beats, sixteenths when full.
void grooveBeat(Score& s, int b, bool everyKick, bool snare, bool sixteenths, float hatGain)
{
    // Odd and even are judged on the show's beat, so a section has to start on an even beat to
    // open with a kick.
    if (everyKick || b % 2 == 0)
        s.add(Voice::kick, b, 0, 0, 0.85f);
    if (snare && b % 2 == 1) {
        s.add(Voice::snare, b, 0, 0, 0.5f);
        if (everyKick)
            s.add(Voice::clap, b, 0, 0, 0.3f);
    }
    s.add(everyKick ? Voice::openHat : Voice::hat, b + 0.5, 0, 0, hatGain, 0.25f);
    if (sixteenths) {
        s.add(Voice::hat, b + 0.25, 0, 0, hatGain * 0.45f, -0.35f);
        s.add(Voice::hat, b + 0.75, 0, 0, hatGain * 0.45f, 0.35f);
    }
}

void firstGroove(Score& s)
{
    for (int b = 32; b < 160; ++b) {
        // The last four beats are left to the snare roll, with a single heavier kick at its start.
        if (b >= 156)
            break;
        grooveBeat(s, b, b >= 128, b >= 48, b >= 96, 0.09f);
    }
    s.snareRoll(156, 160, 0.25, 0.2f, 0.55f);
    s.add(Voice::kick, 156, 0, 0, 1.0f);
    s.add(Voice::riser, 152, 8, 0, 0.16f);
    for (int bar = 32; bar < 160; bar += 4) {
        const Chord& c = chordAt(bar);
        s.pads(c, bar, 0.075f, false);
        // The bass enters at 64 and starts rolling at 128, the beat from which the kick falls on
        // every beat. Its tone opens slowly, from 0.2 to about 0.49 in the last bar.
        if (bar >= 64)
            s.bassBar(c, bar, 0.3f, 0.2f + 0.3f * float(bar - 64) / 96.0f, bar >= 128);
        if (bar >= 80 && bar < 156)
            s.arpBar(c, bar, 0.045f, 0.35f);
    }
    // Starts at 96, 112, 128 and 144, so tune and answer alternate.
    for (int phrase = 96; phrase < 160; phrase += 16)
        s.phrase(phrase % 32 == 0, phrase, 0.13f);
}

// The orbit: pads circling, the roll tightening, then the floor drops away.
void buildUp(Score& s)
{
    for (int b = 160; b < 190; ++b) {
        s.add(Voice::kick, b, 0, 0, 0.95f);
        s.add(Voice::hat, b + 0.5, 0, 0, 0.1f, float(portable::sin(b * 0.8)) * 0.7f);
    }
    // Four rolls of sixteen strokes each, every one in half the time of the one before: 16, 8, 4
    // and 2 beats. Each starts a little softer than the last ended.
    s.snareRoll(160, 176, 1, 0.25f, 0.35f);
    s.snareRoll(176, 184, 0.5, 0.3f, 0.4f);
    s.snareRoll(184, 188, 0.25, 0.35f, 0.5f);
    s.snareRoll(188, 190, 0.125, 0.4f, 0.6f);
    for (int bar = 160; bar < 188; bar += 4) {
        s.pads(chordAt(bar), bar, 0.07f, true);
        // The bass stays on the root of A minor while the chords above it change.
        s.bassBar(am, bar, 0.26f, 0.2f + 0.6f * float(bar - 160) / 28.0f, false);
        s.arpBar(chordAt(bar), bar, 0.05f, 0.2f + 0.8f * float(bar - 160) / 28.0f, bar >= 176 ? 24 : 12);
    }
    // The bar at 188 keeps only its pad; bass and arpeggio have stopped, and the kick stops at
    // 190, where the downer takes over for two beats.
    s.pads(gMaj, 188, 0.07f, true);
    s.add(Voice::riser, 168, 22, 0, 0.22f);
    s.add(Voice::downer, 190, 2, 0, 0.45f);
    s.add(Voice::riser, 191, 1, 0, 0.1f);
}

void mainPart(Score& s, int from, int to, bool fullest)
{
    for (int b = from; b < to; ++b) {
        grooveBeat(s, b, true, true, true, fullest ? 0.1f : 0.09f);
        // The fill begins a quarter beat late because grooveBeat has already put a snare on this
        // beat. It adds three strokes, the first after beat 223 in the main part.
        if ((b - from) % 32 == 31) // a fill into every second phrase
            s.snareRoll(b + 0.25, b + 1, 0.25, 0.25f, 0.45f);
    }
    for (int bar = from; bar < to; bar += 4) {
        const Chord& c = chordAt(bar);
        s.pads(c, bar, fullest ? 0.075f : 0.07f, false);
        s.bassBar(c, bar, 0.26f, fullest ? 0.55f : 0.45f, true);
        s.arpBar(c, bar, 0.055f, 0.8f, fullest ? 24 : 12);
        // The first bar is skipped because an accent has already placed a crash there.
        if ((bar - from) % 32 == 0 && bar != from)
            s.add(Voice::crash, bar, 0, 0, 0.2f);
    }
    // Only whole phrases are placed. From 400 to 558 the last one starts at 528 and ends at 544,
    // leaving the final 14 beats without the tune.
    for (int phrase = from; phrase + 16 <= to; phrase += 16) {
        bool first = (phrase - from) % 32 == 0;
        s.phrase(first, phrase, 0.19f, 0, 0.85f);
        if (fullest && phrase >= from + 32) // the line doubled an octave down
            s.phrase(first, phrase, 0.06f, -12, 0.4f);
    }
}

// The turn: drums fall away, the filter closes and opens again.
void turn(Score& s)
{
    for (int b = 320; b < 336; ++b) {
        s.add(Voice::hat, b + 0.5, 0, 0, 0.09f, 0.3f);
        if (b >= 328)
            s.add(Voice::kick, b, 0, 0, 0.8f);
    }
    for (int bar = 320; bar < 336; bar += 4) {
        s.pads(chordAt(bar), bar, 0.085f, false);
        s.arpBar(chordAt(bar), bar, 0.05f, 0.3f);
    }
    s.add(Voice::riser, 328, 8, 0, 0.2f);
    s.snareRoll(332, 336, 0.25, 0.2f, 0.5f);
}

void secondPart(Score& s)
{
    for (int b = 336; b < 396; ++b)
        grooveBeat(s, b, b >= 380, true, b >= 352, 0.09f);
    for (int bar = 336; bar < 396; bar += 4) {
        const Chord& c = chordAt(bar);
        s.pads(c, bar, 0.075f, false);
        s.bassBar(c, bar, 0.3f, 0.4f, bar >= 352);
        s.arpBar(c, bar, 0.04f, 0.45f);
    }
    // Two phrases only, at 352 and 368; from 384 the drums, bass and roll lead on alone to 396.
    for (int phrase = 352; phrase + 16 <= 384; phrase += 16)
        s.melody(melodyC, phrase, 0.19f, 0, 0.85f);
    s.add(Voice::riser, 388, 8, 0, 0.2f);
    s.snareRoll(392, 396, 0.25, 0.25f, 0.55f);
}

void blackOut(Score& s)
{
    // Half a beat apart, with the last leaving a beat before the accent at 400. They pass the gate
    // that silences the other voices.
    for (double b : {398.0, 398.5, 399.0})
        s.add(Voice::hit, b, 0, 0, 0.9f);
}

void outro(Score& s)
{
    // Drums start at 558 but chords at 560, because the last bar of the main part starts at 556
    // and still sounds until then. From 574 the snare goes and the kick falls back to even beats.
    for (int b = 558; b < 590; ++b)
        grooveBeat(s, b, b < 574, b < 574, false, 0.1f);
    for (int bar = 560; bar < 600; bar += 4) {
        const Chord& c = chordAt(bar);
        s.pads(c, bar, 0.08f, bar >= 588);
        if (bar < 574)
            s.bassBar(c, bar, 0.26f, 0.3f, false);
        s.arpBar(c, bar, 0.04f, 0.6f - 0.012f * float(bar - 560));
    }
    // Held from 600 to 612, close to the end of the piece at beat 612.2.
    s.pads(am, 600, 0.09f, true, 12);
    s.add(Voice::impact, 606, 0, 0, 0.5f);
    s.add(Voice::crash, 606, 0, 0, 0.2f);
}

} // namespace

float padBrightness(double beat)
{
    auto ramp = [](double b, double from, double to, double a, double z) {
        // Clamped, so a ramp holds its end value once past it: the one from 160 to 190 stays at
        // 0.85 until 192.
        double x = std::clamp((b - from) / (to - from), 0.0, 1.0);
        return float(a + (z - a) * x);
    };
    if (beat < 32)
        return ramp(beat, 0, 32, 0.05, 0.5);
    // One full slow wave across the 128 beats of the first groove, between 0.35 and 0.55.
    if (beat < 160)
        return 0.45f + 0.1f * float(portable::sin(beat * 0.049));
    if (beat < 192)
        return ramp(beat, 160, 190, 0.35, 0.85);
    if (beat < 320)
        return 0.7f;
    if (beat < 336)
        return beat < 328 ? ramp(beat, 320, 328, 0.6, 0.1) : ramp(beat, 328, 336, 0.1, 0.65);
    if (beat < 400)
        return 0.65f;
    if (beat < 558)
        return 0.75f;
    return ramp(beat, 558, 606, 0.6, 0.12);
}

std::vector<Note> buildScore()
{
    Score s;
    intro(s);
    s.accent(32);
    firstGroove(s);
    s.gapBefore(160);
    s.accent(160);
    buildUp(s);
    s.accent(192);
    mainPart(s, 192, 320, false);
    turn(s);
    s.gapBefore(336);
    s.accent(336);
    secondPart(s);
    blackOut(s);
    s.accent(400);
    mainPart(s, 400, 558, true);
    outro(s);
    // Sections add voice by voice, so the list is not in time order until here. The stable sort
    // keeps notes on the same beat in the order they were added, which keeps the result the same
    // on every call.
    std::stable_sort(s.notes.begin(), s.notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
    return s.notes;
}
