// The generated soundtrack as the player will hear it: decoded gaplessly, its
// length, its sections, its beat grid, its black-out and its determinism.
#include "tests/support/Mp3Decode.h"
#include "tools/soundtrack/Mp3Encoder.h"
#include "tools/soundtrack/Soundtrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {
using Pcm = std::vector<int16_t>;
using soundtrack::beatFrame;
using soundtrack::frameBeat;

using Decoded = DecodedMp3<int16_t>;

// The piece as the default data set holds it, written there by `trox-tool assets`
// (the dataset_generate test) through writeSoundtrack: each test is a process of its
// own, and rendering and encoding the piece again for each is slow under emulation.
const std::filesystem::path dataSetMp3 =
    std::filesystem::path(std::getenv("TROX_DATASET_DIR") ? std::getenv("TROX_DATASET_DIR")
                                                          : TROX_BINARY_DIR "/show") / "data" / "5.mp3";

const Decoded& soundtrackAsPlayed()
{
    static const Decoded decoded = decodeMp3(dataSetMp3.string());
    return decoded;
}

class SoundtrackAsPlayed : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(dataSetMp3))
            GTEST_SKIP() << "no " << dataSetMp3 << " (the dataset_generate test makes it)";
    }
};

// Beat B lies at (B - 0.2) / 3 seconds, so a beat is 14700 frames and beat 32 is frame 467460.
// Beats before 0.2 give negative frames, which is why callers that may start there clamp to 0.
long frameAt(double beat)
{
    return std::lround(beatFrame(beat));
}

// Mean power of both channels between two beats, in dB below full scale.
double levelDb(const Decoded& d, double fromBeat, double toBeat)
{
    // The range is cut to the decoded frames. Samples are interleaved, so frame i begins at index
    // 2 * i.
    long a = std::max(0L, frameAt(fromBeat)), b = std::min(d.frames(), frameAt(toBeat));
    double sum = 0;
    for (long i = a * 2; i < b * 2; ++i)
        sum += double(d.pcm[size_t(i)]) * d.pcm[size_t(i)];
    // An empty range divides by 1 instead of 0, and the small constant keeps the logarithm finite:
    // pure silence reads as -150 dB.
    return 10 * std::log10(sum / double(std::max(1L, 2 * (b - a))) / (32768.0 * 32768.0) + 1e-15);
}

// Widening to int comes before abs, so -32768 yields 32768. An empty range gives 0.
int peakBetween(const Decoded& d, double fromBeat, double toBeat)
{
    long a = std::max(0L, frameAt(fromBeat)), b = std::min(d.frames(), frameAt(toBeat));
    int peak = 0;
    for (long i = a * 2; i < b * 2; ++i)
        peak = std::max(peak, std::abs(int(d.pcm[size_t(i)])));
    return peak;
}

// Rises of a 20 ms loudness envelope, one value every 147 frames (100 a beat).
constexpr long hop = 147;
std::vector<double> onsetStrength(const Decoded& d)
{
    const long frames = d.frames(), half = 441;
    // A running sum: entry i holds the power of the first i frames. The power of a window is then
    // one subtraction, however long the window is.
    std::vector<double> power(size_t(frames) + 1, 0.0);
    for (long f = 0; f < frames; ++f) {
        double l = d.pcm[size_t(2 * f)], r = d.pcm[size_t(2 * f + 1)];
        power[size_t(f) + 1] = power[size_t(f)] + l * l + r * r;
    }
    std::vector<double> envelope(size_t(frames / hop)), onsets(envelope.size(), 0.0);
    for (size_t i = 0; i < envelope.size(); ++i) {
        // The window reaches 441 frames to each side of the hop's middle: 882 frames, or 20 ms.
        // Near the ends it is cut short, so the mean divides by its real length.
        long c = long(i) * hop + hop / 2, a = std::max(0L, c - half), b = std::min(frames, c + half);
        envelope[i] = std::sqrt((power[size_t(b)] - power[size_t(a)]) / double(b - a));
    }
    // Compares with the value three hops back, which is 441 frames or 10 ms. Falling loudness
    // counts as 0, and the first three entries stay 0 because they have nothing to compare with.
    for (size_t i = 3; i < envelope.size(); ++i)
        onsets[i] = std::max(0.0, envelope[i] - envelope[i - 3]);
    return onsets;
}

// The time of the middle of hop i, where its envelope window is centred. Using the start would
// shift the measured beat by about 1.7 ms.
double hopSeconds(size_t i)
{
    return (double(i) * hop + hop / 2.0) / soundtrack::rateHz;
}

// The frequency, between 0.5 and 8 Hz, at which the onsets repeat most strongly.
double strongestPeriodicityHz(const std::vector<double>& onsets)
{
    double bestHz = 0, best = 0;
    for (double hz = 0.5; hz <= 8.0; hz += 0.005) {
        // One term of a Fourier transform: each onset is added as an arrow that turns by a fixed
        // angle per hop. At 3 Hz a hop is 0.01 of a turn, so onsets 100 hops apart point the same
        // way and add up, while others cancel.
        std::complex<double> turn = std::polar(1.0, -2 * M_PI * hz * hop / soundtrack::rateHz), at = 1, sum = 0;
        for (double o : onsets) {
            sum += o * at;
            at *= turn;
        }
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            bestHz = hz;
        }
    }
    return bestHz;
}

// Where within the beat the onsets gather most: the fold of the onsets onto one
// beat (100 bins), smoothed over five bins; ms from the grid, negative when early.
double beatPhaseOffsetMs(const std::vector<double>& onsets)
{
    std::vector<double> bins(100, 0.0);
    for (size_t i = 0; i < onsets.size(); ++i) {
        // Subtracting the floor keeps only the position within the beat, and keeps it from being
        // negative. The remainder in the next line catches a fraction that rounds up to bin 100.
        double beat = frameBeat(hopSeconds(i) * soundtrack::rateHz);
        bins[size_t(std::floor((beat - std::floor(beat)) * 100)) % 100] += onsets[i];
    }
    int best = 0;
    double bestSum = -1;
    for (int k = 0; k < 100; ++k) {
        double sum = 0;
        // The smoothing wraps around, since the end of a beat borders on the start of the next.
        // Adding 100 keeps the index positive: for k = 0 and j = -2 it is 98.
        for (int j = -2; j <= 2; ++j)
            sum += bins[size_t((k + j + 100) % 100)];
        if (sum > bestSum) {
            bestSum = sum;
            best = k;
        }
    }
    // Takes the middle of the bin and treats the second half of the beat as early. Bin 0 gives
    // about +1.7 ms and bin 99 about -1.7 ms, with a beat lasting 1000 / 3 ms.
    double beats = (best + 0.5) / 100.0;
    return (beats < 0.5 ? beats : beats - 1.0) * 1000.0 / 3.0;
}

TEST_F(SoundtrackAsPlayed, DecodesGaplesslyToTheWholePieceIn44100StereoWithoutClipping)
{
    const Decoded& d = soundtrackAsPlayed();
    EXPECT_EQ(d.rateHz, 44100);
    ASSERT_EQ(d.channels, 2);
    EXPECT_EQ(d.frames(), soundtrack::frames) << "no encoder delay or padding left in the decoded stream";
    EXPECT_GE(double(d.frames()) / 44100.0, 203.0);
    EXPECT_EQ(std::count_if(d.pcm.begin(), d.pcm.end(), [](int16_t s) { return s == 32767 || s == -32768; }), 0);
    long differing = 0;
    for (long f = frameAt(192); f < frameAt(320); ++f)
        differing += d.pcm[size_t(2 * f)] != d.pcm[size_t(2 * f + 1)];
    EXPECT_GT(differing, (frameAt(320) - frameAt(192)) / 2) << "stereo, not two copies of one channel";
}

TEST_F(SoundtrackAsPlayed, FollowsTheShowsSectionsWithAccentsOnTheFlashes)
{
    const Decoded& d = soundtrackAsPlayed();
    struct Contrast {
        const char* what;
        double quietFrom, quietTo, loudFrom, loudTo, atLeastDb;
    } contrasts[] = {
        {"intro below the first groove", 0.2, 32, 64, 160, 6},
        {"the collapse below the build-up", 190.3, 192, 160, 190, 3},
        {"the turn below the main part", 320, 330, 192, 320, 3},
        {"the end of the outro below the last part", 606, 612, 400, 558, 6},
    };
    for (const Contrast& c : contrasts)
        EXPECT_GE(levelDb(d, c.loudFrom, c.loudTo) - levelDb(d, c.quietFrom, c.quietTo), c.atLeastDb) << c.what;
    for (double accent : {32.0, 160.0, 192.0, 336.0, 400.0}) {
        double rise = levelDb(d, accent, accent + 0.25) - levelDb(d, accent - 0.5, accent);
        EXPECT_GE(rise, 6.0) << "accent on beat " << accent;
    }
    std::cerr << "section levels (dBFS rms / peak):";
    for (auto [from, to] : std::initializer_list<std::pair<double, double>>{
             {0.2, 32}, {32, 160}, {160, 190}, {190, 192}, {192, 320}, {320, 336}, {336, 396}, {398, 400}, {400, 558}, {558, 606}})
        std::cerr << "  " << from << "-" << to << ": " << std::lround(levelDb(d, from, to)) << " / "
                  << std::lround(20 * std::log10(peakBetween(d, from, to) / 32768.0));
    std::cerr << "\n";
}

TEST_F(SoundtrackAsPlayed, OnsetsRepeatEveryThirdOfASecondOnTheShowsBeatGrid)
{
    const std::vector<double> onsets = onsetStrength(soundtrackAsPlayed());
    double hz = strongestPeriodicityHz(onsets), offsetMs = beatPhaseOffsetMs(onsets);
    std::cerr << "strongest periodicity " << hz << " Hz, beat phase offset " << offsetMs << " ms\n";
    EXPECT_NEAR(hz, 3.0, 0.01);
    EXPECT_NEAR(offsetMs, 0.0, 10.0) << "beat B falls at (B - 0.2) / 3 s into the decoded stream";
}

TEST_F(SoundtrackAsPlayed, BlackOutIsSilentButForItsThreeHits)
{
    const Decoded& d = soundtrackAsPlayed();
    struct Window {
        double from, to;
        bool loud;
    } windows[] = {
        {396.05, 397.95, false}, {398.0, 398.1, true},  {398.35, 398.48, false}, {398.5, 398.6, true},
        {398.85, 398.98, false}, {399.0, 399.1, true},  {399.8, 399.93, false},
    };
    for (const Window& w : windows) {
        double db = levelDb(d, w.from, w.to);
        if (w.loud)
            EXPECT_GT(db, -20.0) << "a hit at beat " << w.from;
        else
            EXPECT_LT(db, w.to - w.from > 1 ? -70.0 : -30.0) << "quiet from beat " << w.from << " to " << w.to;
    }
}

TEST(Soundtrack, RendersAndEncodesTheSameEveryTime)
{
    const int64_t frames = 30 * 44100; // a stretch long enough to span many threads' work
    Pcm first = renderSoundtrack(frames), second = renderSoundtrack(frames);
    ASSERT_EQ(first.size(), size_t(frames) * 2);
    EXPECT_TRUE(first == second);
    std::string error;
    auto a = encodeMp3(first, Mp3Settings{}, &error), b = encodeMp3(second, Mp3Settings{}, &error);
    // Encoding reports failure as an empty result. Without this check two failed runs would
    // compare equal and the test would pass.
    ASSERT_FALSE(a.empty()) << error;
    EXPECT_TRUE(a == b);
}

// 64-bit FNV-1a over the samples, each as two bytes low first: the same value for the
// same samples whatever the machine's byte order.
uint64_t sampleHash(const Pcm& pcm)
{
    uint64_t h = 14695981039346656037ull;
    for (int16_t s : pcm)
        for (unsigned byte : {unsigned(uint16_t(s) & 0xff), unsigned(uint16_t(s) >> 8)})
            h = (h ^ byte) * 1099511628211ull;
    return h;
}

// The whole piece, every sample, against the value it has on amd64, arm64 and s390x:
// a fused multiply-add or a C library's sine anywhere in the synthesis moves a few
// samples by one and changes it. A deliberate change of the music changes it too;
// then the new value goes here, checked on the other processors.
TEST(Soundtrack, SamplesAreTheSameOnEveryProcessor)
{
    const Pcm pcm = renderSoundtrack();
    ASSERT_EQ(pcm.size(), size_t(soundtrack::frames) * 2);
    EXPECT_EQ(sampleHash(pcm), 0xc40919491d82158full) << std::hex << "sample hash 0x" << sampleHash(pcm);
}

TEST(Soundtrack, APathThatCannotBeWrittenIsAnErrorNamingIt)
{
    std::string error;
    // The directory does not exist, so the file cannot be created. The message must contain the
    // full path.
    EXPECT_FALSE(writeSoundtrack("/nonexistent-trox-dir/5.mp3", &error));
    EXPECT_NE(error.find("/nonexistent-trox-dir/5.mp3"), std::string::npos) << error;
}

} // namespace
