// The default data set as `trox-tool assets` writes it into the build tree: every
// file in place, the soundtrack on the show's beat grid, the same bytes every run.
#include "tools/assets/Pictures.h"

#include "tests/support/Mp3Decode.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const std::filesystem::path showDir = std::getenv("TROX_DATASET_DIR") ? std::getenv("TROX_DATASET_DIR")
                                                                      : std::filesystem::path(TROX_BINARY_DIR) / "show";

struct Pcm {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono; // left and right averaged
};

Pcm decodeMono(const std::filesystem::path& path)
{
    const DecodedMp3<float> decoded = decodeMp3Float(path.string());
    Pcm pcm{decoded.rateHz, decoded.channels, {}};
    for (long frame = 0; frame < decoded.frames(); ++frame) {
        float sum = 0;
        for (int c = 0; c < decoded.channels; ++c)
            sum += decoded.pcm[size_t(frame * decoded.channels + c)];
        pcm.mono.push_back(sum / decoded.channels);
    }
    return pcm;
}

// Rises in energy over short hops: where notes and drums start.
std::vector<double> onsetStrength(const std::vector<float>& samples, int hop)
{
    std::vector<double> energy(samples.size() / hop);
    for (size_t k = 0; k < energy.size(); ++k) {
        double e = 0;
        for (int i = 0; i < hop; ++i)
            e += double(samples[k * hop + i]) * samples[k * hop + i];
        energy[k] = std::log(e + 1e-6);
    }
    std::vector<double> onset(energy.size(), 0);
    for (size_t k = 1; k < energy.size(); ++k)
        onset[k] = std::max(0.0, energy[k] - energy[k - 1]);
    return onset;
}

// How strongly the onsets repeat with a period: the first Fourier component of
// the onset train at that period. Onsets on a finer grid that divides the period
// evenly cancel out, so only the true period stands out.
double periodicity(const std::vector<double>& onset, double hopSeconds, double from, double to, double period)
{
    double re = 0, im = 0, total = 0;
    for (size_t k = size_t(from / hopSeconds); k < onset.size() && k * hopSeconds < to; ++k) {
        const double angle = 2 * M_PI * (k + 0.5) * hopSeconds / period;
        re += onset[k] * std::cos(angle);
        im += onset[k] * std::sin(angle);
        total += onset[k];
    }
    return std::sqrt(re * re + im * im) / total;
}

// For each beat, how far from its instant the strongest onset within a twelfth
// of a second lies (seconds).
std::vector<double> beatOffsets(const std::vector<double>& onset, double hopSeconds, int firstBeat, int endBeat)
{
    std::vector<double> offsets;
    const int reach = int(1.0 / 12 / hopSeconds);
    for (int beat = firstBeat; beat < endBeat; ++beat) {
        const double at = (beat - 0.2) / 3 / hopSeconds - 0.5; // in hops
        const int centre = int(std::lround(at));
        int best = centre;
        for (int k = centre - reach; k <= centre + reach; ++k)
            if (k > 0 && size_t(k) < onset.size() && onset[k] > onset[best])
                best = k;
        offsets.push_back((best - at) * hopSeconds);
    }
    return offsets;
}

class DataSetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(showDir / "blow.job"))
            GTEST_SKIP() << "no generated data set in " << showDir << " (the dataset_generate test makes it)";
    }
};

TEST_F(DataSetFiles, EveryFileIsInPlaceAndTheMeshesOnlyInTheArchive)
{
    for (const ShowPicture& p : showPictures())
        EXPECT_TRUE(std::filesystem::is_regular_file(showDir / "data" / p.fileName)) << p.fileName;
    EXPECT_TRUE(std::filesystem::is_regular_file(showDir / "data" / "5.mp3"));
    for (const auto& entry : std::filesystem::directory_iterator(showDir / "data"))
        EXPECT_NE(".ob3", entry.path().extension()) << entry.path();
}

TEST_F(DataSetFiles, TheSoundtrackIsLongStereoAndOnTheShowsBeatGrid)
{
    const Pcm pcm = decodeMono(showDir / "data" / "5.mp3");
    ASSERT_EQ(44100, pcm.rate);
    ASSERT_EQ(2, pcm.channels);
    const double seconds = double(pcm.mono.size()) / pcm.rate;
    EXPECT_GE(seconds, 203.0);

    const int hop = 128;
    const double hopSeconds = double(hop) / pcm.rate;
    const std::vector<double> onset = onsetStrength(pcm.mono, hop);
    // Beat B is at (B - 0.2) / 3 s; look between beats 32 and 558.
    const double from = (32 - 0.2) / 3, to = (558 - 0.2) / 3;
    double bestPeriod = 0, bestStrength = 0;
    for (double period = 0.2; period <= 0.5; period += 0.0002) {
        const double strength = periodicity(onset, hopSeconds, from, to, period);
        if (strength > bestStrength) {
            bestStrength = strength;
            bestPeriod = period;
        }
    }
    EXPECT_NEAR(1.0 / 3, bestPeriod, 0.001) << "the strongest periodicity should be the beat of 180 per minute";

    // The beats' strongest onsets gather on the grid itself, more than at any
    // other offset a sixteenth note or less away.
    const std::vector<double> offsets = beatOffsets(onset, hopSeconds, 32, 558);
    auto near = [&](double centre) {
        return std::count_if(offsets.begin(), offsets.end(), [&](double o) { return std::fabs(o - centre) <= 0.008; });
    };
    const long onGrid = near(0);
    EXPECT_GE(onGrid, long(offsets.size() * 3 / 10)) << "too few beats start on the grid";
    for (double centre = -0.076; centre <= 0.077; centre += 0.016) {
        if (std::fabs(centre) > 0.01) {
            EXPECT_GT(onGrid, near(centre)) << "onsets gather " << centre * 1000 << " ms off the beat grid";
        }
    }
}

TEST_F(DataSetFiles, ASecondRunWritesTheSameBytes)
{
    const TempDir scratch("trox-again");
    const std::filesystem::path again = scratch.path;
    // A mesh left over in data/ would hide the archive's: the run must clear it.
    std::filesystem::create_directories(again / "data");
    std::ofstream(again / "data" / "peto.ob3") << "stale";
    const std::string command = std::string(TROX_BINARY_DIR) + "/tools/trox-tool assets '" + again.string() + "' 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    EXPECT_FALSE(std::filesystem::exists(again / "data" / "peto.ob3"));
    std::vector<std::string> names = {"blow.job", "data/5.mp3"};
    for (const ShowPicture& p : showPictures())
        names.push_back(std::string("data/") + p.fileName);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> first = readFileBytes(showDir / name);
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == readFileBytes(again / name));
    }
}

} // namespace
