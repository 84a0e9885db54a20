// The window's per-frame costs on the real backend, headless: presenting a frame,
// an idle message pump, and the extension lookup of start-up.
#include "platform/GlWindow.h"
#include "platform/sdl/SdlDesktop.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

GlWindow* target = nullptr;

// A plain function carries no object, so messages reach the window through target, which must be
// set before the first one comes.
intptr_t benchProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return target->handleMessage(window, message, wParam, lParam);
}

// One real window and context for the whole program.
struct World {
    World()
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setDesktop(&backend);
        // Set before create, so a message sent during creation already finds the window.
        target = &window;
        // Without video the && skips create, and ok stays false, which makes each benchmark skip
        // itself.
        ok = backend.videoReady() && window.create(nullptr, benchProc, 640, 480, 1);
    }
    SdlDesktop backend;
    // Declared after the backend, so it is destroyed first, while the backend still exists.
    GlWindow window;
    bool ok = false;
};

World& world()
{
    // Built on the first call, which the benchmarks make ahead of their timed loops; a world that
    // failed is not tried again.
    static World w;
    return w;
}

void BM_PresentClearedFrame(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no headless window");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.window.present();
    }
}
BENCHMARK(BM_PresentClearedFrame)->Unit(benchmark::kMillisecond);

void BM_PumpIdleMessages(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no headless window");
        return;
    }
    for (auto _ : state)
        w.window.pumpMessages();
}
BENCHMARK(BM_PumpIdleMessages)->Unit(benchmark::kMicrosecond);

void BM_HasExtension(benchmark::State& state)
{
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no headless window");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(w.window.hasExtension("GL_EXT_texture_env_combine"));
}
BENCHMARK(BM_HasExtension)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
