// How long the player takes to load a 200-second soundtrack (its full scan
// included), how soon after play the first sample reaches the device, and how
// long the soundtrack takes to synthesize and encode.
#include "audio/MusicPlayer.h"
#include "audio/SoundLibrary.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/support/TempDir.h"
#include "tools/soundtrack/Soundtrack.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
// Removed at exit with its folder: an exit handler would run after the name is gone.
struct SoundtrackFile {
    const TempDir folder{"trox-bench-audio"};
    const std::string path = folder.file("5.mp3");
    SoundtrackFile()
    {
        std::string error;
        if (!writeSoundtrack(path, &error)) {
            std::fprintf(stderr, "bench_audio: %s\n", error.c_str());
            std::error_code ignored;
            std::filesystem::remove_all(folder.path, ignored); // exit does not end a half-made object
            std::exit(1);
        }
    }
};

const std::string& soundtrackFile()
{
    static const SoundtrackFile file;
    return file.path;
}

struct Session {
    ScriptedDesktop screen;
    Session()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0); // a real device when the caller names one
        setDesktop(&screen);
    }
    ~Session() { setDesktop(nullptr); }
};

void loadSoundtrack(benchmark::State& state)
{
    Session session;
    const std::string& path = soundtrackFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto* player = new MusicPlayer;
        state.ResumeTiming();
        player->load(path.c_str());
        state.PauseTiming();
        if (player->stream == 0)
            state.SkipWithError("the soundtrack did not load");
        delete player;
        state.ResumeTiming();
    }
}
BENCHMARK(loadSoundtrack)->Unit(benchmark::kMillisecond)->Iterations(5);

// From play to the first frames taken by the device's callback.
void playToFirstSample(benchmark::State& state)
{
    Session session;
    MusicPlayer player;
    player.load(soundtrackFile().c_str());
    SoundLibrary& library = soundLibrary();
    for (auto _ : state) {
        library.stop();
        library.channelSetPosition(player.stream, 0);
        auto start = std::chrono::steady_clock::now();
        player.play();
        while (library.channelGetPosition(player.stream) == 0)
            std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(playToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void synthesizeAndEncode(benchmark::State& state)
{
    const TempDir folder("trox-bench-synth");
    const std::string path = folder.file("5.mp3");
    for (auto _ : state) {
        std::string error;
        if (!writeSoundtrack(path, &error))
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(synthesizeAndEncode)->Unit(benchmark::kMillisecond)->Iterations(2);

void synthesizeOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSoundtrack().data());
}
BENCHMARK(synthesizeOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

BENCHMARK_MAIN();
