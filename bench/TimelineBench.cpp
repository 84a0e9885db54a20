// Whole frames at busy beats, split per layer, and the grid overlays on their own.
#include "beat/Beat.h"
#include "compose/GridDistortions.h"
#include "tests/timeline/FrameWorld.h"
#include "timeline/BeatClock.h"
#include "timeline/FrameHooks.h"
#include "timeline/RenderMode.h"
#include "timeline/Schedule.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

namespace {

// Busy beats: the most layers and overlays of their sections.
const double busyBeats[] = {32.5, 161.5, 192.5, 337.5, 465.5, 520.5};

// The argument is an index into busyBeats, so one benchmark covers every listed beat. The world is
// checked before anything else because the code below dereferences it; a failed setup marks the
// run as skipped with its message.
void frame(benchmark::State& state)
{
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        state.SkipWithError(FrameWorld::failure().c_str());
        return;
    }
    // Beat 32.5, for example, becomes 11167 ms, the first millisecond at or past 33.5 * 1000 / 3.
    // Each iteration draws this same instant.
    const int32_t ms = msAtBeat(busyBeats[state.range(0)]);
    for (auto _ : state) {
        renderFrame(*world->scene, ms);
        // GL may queue commands and return early; waiting here keeps the drawing inside the timed
        // iteration.
        glFinish();
    }
    // to_string writes six decimals, so five characters turn 32.500000 into "32.50" and 161.500000
    // into "161.5".
    state.SetLabel("beat " + std::to_string(busyBeats[state.range(0)]).substr(0, 5));
}
// DenseRange includes both ends: 0 to 5 are the six entries of busyBeats. The ranges of
// frameLiteral and layerTimes must change with the table too.
BENCHMARK(frame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same frames drawn call by call, the reference the fast mode is measured against.
void frameLiteral(benchmark::State& state)
{
    // The mode outlives this call, so it is put back for the benchmarks that follow; frame returns
    // here even when it skips.
    const RenderMode mode = renderMode();
    setRenderMode(RenderMode::literal);
    frame(state);
    setRenderMode(mode);
}
BENCHMARK(frameLiteral)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Milliseconds per layer, finishing GL at each boundary so the time lands where it is spent.
struct LayerClock {
    std::map<std::string, double> total;
    // One start serves every layer, so begin and end calls must pair up without nesting: an inner
    // begin would overwrite the outer layer's start.
    std::chrono::steady_clock::time_point start;
};

void layerTimes(benchmark::State& state)
{
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        state.SkipWithError(FrameWorld::failure().c_str());
        return;
    }
    LayerClock clock;
    setFrameLayerHook(
        [](const char* layer, bool begin, void* user) {
            auto& c = *static_cast<LayerClock*>(user);
            glFinish();
            const auto now = std::chrono::steady_clock::now();
            if (begin)
                c.start = now;
            else
                c.total[layer] += std::chrono::duration<double, std::milli>(now - c.start).count();
        },
        &clock);
    const int32_t ms = msAtBeat(busyBeats[state.range(0)]);
    for (auto _ : state)
        renderFrame(*world->scene, ms);
    // The hook holds a pointer to the local clock, so it must be removed before this function
    // returns.
    setFrameLayerHook(nullptr, nullptr);
    // Totals cover all iterations; 300 ms over 100 iterations is reported as 3 ms per frame.
    for (const auto& [layer, ms] : clock.total)
        state.counters[layer] = ms / double(state.iterations());
}
BENCHMARK(layerTimes)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void waveOverlay(benchmark::State& state)
{
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        state.SkipWithError(FrameWorld::failure().c_str());
        return;
    }
    Texture& tex = *world->scene->textures[int(TextureSlot::reduction256)];
    float phase = 0;
    for (auto _ : state) {
        overlayWave(0.5f, 1.5f, 50.0f, phase += 0.1f, 640, 480, tex);
        glFinish();
    }
}
BENCHMARK(waveOverlay)->Unit(benchmark::kMicrosecond);

// The same grid sent vertex by vertex, as a reference for the vertex-array draw above.
void waveOverlayImmediate(benchmark::State& state)
{
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        state.SkipWithError(FrameWorld::failure().c_str());
        return;
    }
    Texture& tex = *world->scene->textures[int(TextureSlot::reduction256)];
    float phase = 0;
    for (auto _ : state) {
        // This call draws its own grid as well, so compare the result with waveOverlay's to judge
        // the immediate grid's share.
        overlayWave(0.5f, 1.5f, 50.0f, phase += 0.1f, 640, 480, tex); // sets the state
        glBegin(GL_QUADS);
        for (int m = 32; m >= 1; --m)
            for (int c = 0; c < 32; ++c) {
                const int corners[4][2] = {{c, m}, {c + 1, m}, {c + 1, m - 1}, {c, m - 1}};
                for (const auto& k : corners) {
                    // The offsets depend only on the corner's indices and the phase, so
                    // neighbouring quads agree at shared corners.
                    glTexCoord2f(float(k[0] / 32.0 + std::sin(1.7 * k[1] + phase)),
                                 float(k[1] / 32.0 + 0.03 * std::sin(1.1 * k[0] + phase)));
                    // Cells are 20 by 15 units; row 32 lands at y = 0 and row 0 at y = 480.
                    glVertex2f(float(k[0] * 640 / 32.0), float((32 - k[1]) * 480 / 32.0));
                }
            }
        glEnd();
        glFinish();
    }
    state.SetLabel("one vertex-array grid plus one immediate grid");
}
BENCHMARK(waveOverlayImmediate)->Unit(benchmark::kMicrosecond);

void mirrorTiles(benchmark::State& state)
{
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        state.SkipWithError(FrameWorld::failure().c_str());
        return;
    }
    for (auto _ : state) {
        glViewport(0, 0, 640, 480);
        drawMirrorTiles(640, 480, *world->scene->textures[int(TextureSlot::freezeCopy)]);
        glFinish();
    }
}
BENCHMARK(mirrorTiles)->Unit(benchmark::kMicrosecond);

void planOneFrame(benchmark::State& state)
{
    int32_t ms = msAtBeat(465.5);
    for (auto _ : state) {
        // Planning starts at 155500 ms and moves on one millisecond per iteration, so the average
        // covers a stretch of the show that grows with the iteration count.
        FramePlan plan = planFrame(ms++);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(planOneFrame);

} // namespace

BENCHMARK_MAIN();
