// The real show as a player under Xvfb: a pause and resume with the music recorded
// through SDL's disk audio driver, and the screenshot key against the capture tool.
#include "tests/e2e/ShowUnderX.h"
#include "tests/support/Mp3Decode.h"
#include "tests/support/TempDir.h"
#include "timeline/Schedule.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

std::vector<int16_t> readSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

bool sameRun(const std::vector<int16_t>& a, size_t atA, const std::vector<int16_t>& b, size_t atB, size_t count)
{
    return atA + count <= a.size() && atB + count <= b.size()
        && std::equal(a.begin() + long(atA), a.begin() + long(atA + count), b.begin() + long(atB));
}

class PlayerE2e : public ShowE2e {
protected:
    PlayerE2e() : scratch("trox-player") {}
    TempDir scratch;
};

class PausedMusicE2e : public PlayerE2e {
protected:
    PausedMusicE2e()
    {
        arguments = {"--window", "--start", "60000"};
        environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", scratch.file("music.raw")}};
    }
};

// What was played is the decode from where the music started, then silence, then the
// decode again from the very sample it stopped at.
TEST_F(PausedMusicE2e, TheRecordingAfterAPauseIsTheDecodeWithAGapOnly)
{
    std::this_thread::sleep_for(1500ms);
    press("space");
    std::this_thread::sleep_for(1500ms);
    press("space");
    std::this_thread::sleep_for(2500ms);
    press("Escape");
    ASSERT_EQ(show->waitExit(20s), std::optional<int>(0));

    const DecodedMp3<int16_t> decoded = decodeMp3AsPlayed(dir + "/data/5.mp3");
    ASSERT_FALSE(decoded.pcm.empty());
    const std::vector<int16_t>& music = decoded.pcm;
    const std::vector<int16_t> played = readSamples(scratch.file("music.raw"));
    constexpr size_t rate = 44100 * 2; // samples a second, both channels
    constexpr size_t window = 2048;
    ASSERT_GT(played.size(), 5 * rate);

    // The music starts where --start put it: find that sample in the decode.
    const auto firstSound = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(firstSound, played.end());
    const size_t start = size_t(firstSound - played.begin()) & ~size_t(1);
    const size_t expected = 60000 * rate / 1000;
    size_t from = music.size();
    for (size_t at = expected - rate; at < expected + rate && from == music.size(); at += 2)
        if (sameRun(played, start, music, at, window))
            from = at;
    ASSERT_NE(from, music.size()) << "the first music played is not the decode near 60000 ms";

    size_t stop = 0; // samples played before the pause
    while (start + stop < played.size() && from + stop < music.size() && played[start + stop] == music[from + stop])
        ++stop;
    stop &= ~size_t(1);
    ASSERT_GT(stop, rate) << "the pause came after more than a second of music";

    // Only silence until the music goes on from sample `from + stop` exactly.
    size_t gap = 0;
    while (start + stop + gap < played.size() && !sameRun(played, start + stop + gap, music, from + stop, rate)) {
        ASSERT_EQ(played[start + stop + gap], 0) << "sound in the gap at " << gap << ": a skip or a repeat";
        ++gap;
    }
    ASSERT_LT(start + stop + gap, played.size()) << "the music never went on from where it stopped";
    EXPECT_GT(gap, rate) << "the gap is the pause, about 1.9 s";
    EXPECT_LT(gap, 4 * rate);
}

struct ShotCase {
    const char* mode;
    const char* renderMode; // TROX_RENDER
    std::vector<std::string> captureOptions;
};

void PrintTo(const ShotCase& c, std::ostream* out)
{
    *out << c.mode;
}

class ScreenshotE2e : public PlayerE2e, public ::testing::WithParamInterface<ShotCase> {
protected:
    ScreenshotE2e()
    {
        // The start of a 32-beat block: the freeze-frame copy, which carries a picture
        // from one live frame to the next, is refreshed every frame for the next 9 s.
        arguments = {"--window", "--mute", "--start", "55100"};
        environment = {{"XDG_PICTURES_DIR", scratch.path.string()}, {"TROX_RENDER", GetParam().renderMode}};
    }
};

TEST_P(ScreenshotE2e, TheSavedFrameIsTheCaptureOfItsShowTime)
{
    press("space");
    press("F12");
    std::this_thread::sleep_for(1s);
    press("Escape");
    ASSERT_EQ(show->waitExit(20s), std::optional<int>(0));

    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u) << "one picture, no temporary left";
    const std::string name = shots[0].filename().string();
    ASSERT_EQ(name.rfind("trox-", 0), 0u) << name;
    const std::string ms = name.substr(5, name.size() - 5 - 4);
    ASSERT_GE(std::stoi(ms), 55100) << name;
    ASSERT_FALSE(planFrame(std::stoi(ms)).freezeHeld)
        << name << ": paused where the picture depends on the live frames before it; pause sooner";

    const std::string captured = scratch.file("capture.png");
    // As for the show: SDL's and the GL driver's leftovers at exit are not the tool's leaks.
    std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen ") + TROX_TOOL_EXE + " capture --data '" + dir
        + "' --at " + ms + " --out '" + captured + "'";
    for (const std::string& option : GetParam().captureOptions)
        command += " " + option;
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
    EXPECT_TRUE(readFileBytes(shots[0]) == readFileBytes(captured)) << GetParam().mode << ": " << name << " differs from " << command;
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenshotE2e,
                         ::testing::Values(ShotCase{"default", "fast", {}}, ShotCase{"literal", "literal", {"--literal"}}),
                         [](const auto& info) { return std::string(info.param.mode); });

} // namespace
