// The show's music through a desktop's sound server (PulseAudio, PipeWire, each on a
// null sink) while software GL keeps the cores it may use busy: recorded from the
// sink's monitor, it is the decode of the soundtrack, with no gap.
#include "tests/support/Mp3Decode.h"
#include "tests/support/ShowProcess.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sched.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The calling thread, and so a child it starts, held to the first `cores` of the CPUs
// it may use; as it was again at destruction.
class CoreLimit {
public:
    explicit CoreLimit(int cores)
    {
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        sched_setaffinity(0, sizeof limited, &limited);
    }
    ~CoreLimit() { sched_setaffinity(0, sizeof before, &before); }

private:
    cpu_set_t before;
};

bool silent(const std::vector<int16_t>& pcm, long frame)
{
    return pcm[size_t(frame) * 2] == 0 && pcm[size_t(frame) * 2 + 1] == 0;
}

// Whether 2048 frames from `at` of the recording are the reference's from `from`,
// within the synthesis's rounding of ±1.
bool matches(const std::vector<int16_t>& recorded, long at, const std::vector<int16_t>& reference, long from,
             long frames = 2048)
{
    for (long i = 0; i < frames * 2; ++i)
        if (std::abs(recorded[size_t(at * 2 + i)] - reference[size_t(from * 2 + i)]) > 1)
            return false;
    return true;
}

struct ServerCase {
    SoundServer::Kind server;
    int cores;
};

void PrintTo(const ServerCase& c, std::ostream* out)
{
    *out << (c.server == SoundServer::Kind::pipeWire ? "PipeWire" : "PulseAudio") << " on " << c.cores << " cores";
}

class SoundServerE2e : public ::testing::TestWithParam<ServerCase> {};

TEST_P(SoundServerE2e, TheMusicHasNoGapWhileSoftwareGlKeepsTheCoresBusy)
{
    const char* dataSet = std::getenv("TROX_DATASET_DIR");
    if (!dataSet || !std::filesystem::exists(std::filesystem::path(dataSet) / "data" / "5.mp3"))
        GTEST_SKIP() << "no default data set (TROX_DATASET_DIR, made by trox-tool assets)";
    const auto [kind, cores] = GetParam();
    if (!SoundServer::available(kind))
        GTEST_SKIP() << (kind == SoundServer::Kind::pipeWire
                             ? "pipewire, wireplumber, pipewire-pulse, pw-metadata, dbus-daemon, pactl and parec are needed"
                             : "pulseaudio, pactl and parec are needed");
    const DecodedMp3<int16_t> reference = decodeMp3AsPlayed(std::string(dataSet) + "/data/5.mp3");
    ASSERT_GT(reference.frames(), 0);
    // The heaviest scenes, to the show's end.
    constexpr long startMs = 160000;
    SoundServer server(kind);
    ASSERT_TRUE(server.running()) << "the sound server did not start";
    TempDir scratch("trox-sound-record");
    const std::string recording = scratch.file("music.raw");
    ASSERT_TRUE(server.startRecording(recording));
    ShowProcess::Environment environment = server.environment();
    environment.push_back({"SDL_AUDIODRIVER", "pulseaudio"});
    environment.push_back({"SDL_VIDEODRIVER", "offscreen"});
    std::optional<ShowProcess> show;
    {
        CoreLimit limit(cores);
        show.emplace(TROX_EXE, dataSet, environment,
                     std::vector<std::string>{"--window", "--start", std::to_string(startMs)});
    }
    const std::optional<int> status = show->waitExit(180s);
    ASSERT_TRUE(status.has_value()) << "the show did not end";
    ASSERT_EQ(*status, 0);
    std::this_thread::sleep_for(300ms); // the sink's last buffer into the recording
    server.stopRecording();

    const std::vector<uint8_t> bytes = readFileBytes(recording);
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    const long frames = long(recorded.size() / 2);
    long first = 0, last = frames - 1;
    while (first < frames && silent(recorded, first))
        ++first;
    while (last > first && silent(recorded, last))
        --last;
    // Half a second before the end is the fade.
    const long compared = last - first - 22050;
    ASSERT_GT(compared, 30 * 44100) << "too little music was recorded";

    // Where the recording's music starts in the soundtrack: about the start time.
    std::optional<long> at;
    for (long from = (startMs - 1000) * 441 / 10; from < (startMs + 1000) * 441 / 10 && !at; ++from)
        if (matches(recorded, first, reference.pcm, from, 64) && matches(recorded, first, reference.pcm, from))
            at = from;
    ASSERT_TRUE(at.has_value()) << "the recording's start is not in the soundtrack";
    ASSERT_LE(*at + compared, reference.frames());
    long differing = -1;
    for (long i = 0; i < compared && differing < 0; ++i)
        for (int c = 0; c < 2; ++c)
            if (std::abs(recorded[size_t((first + i) * 2 + c)] - reference.pcm[size_t((*at + i) * 2 + c)]) > 1)
                differing = i;
    int gaps = 0;
    for (long i = first, run = 0; i < first + compared; ++i) {
        run = silent(recorded, i) ? run + 1 : 0;
        gaps += run == 32;
    }
    EXPECT_EQ(differing, -1) << "the music differs from the decode from soundtrack second "
                             << double(*at + differing) / 44100 << "; silent gaps: " << gaps;
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerE2e,
                         ::testing::Values(ServerCase{SoundServer::Kind::pulseAudio, 2},
                                           ServerCase{SoundServer::Kind::pulseAudio, 4},
                                           ServerCase{SoundServer::Kind::pipeWire, 2}));

} // namespace
