// Cost of each 3D scene at a busy beat on the GL at hand (llvmpipe when headless),
// one call into the 512x256 pass finished with glFinish.
// TROX_SCENE_DATA may name a folder with a full data set (data/ and its meshes);
// otherwise small generated pictures and meshes stand in.
#include "tests/scenes/SceneWorld.h"

#include "beat/Beat.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

void runScene(benchmark::State& state, double beat, const std::function<void(DemoScene&, int, float)>& draw)
{
    SceneWorld* world = SceneWorld::get();
    if (!world) {
        state.SkipWithError(SceneWorld::failure());
        return;
    }
    const int ms = msAtBeat(beat);
    for (auto _ : state) {
        world->beginPass(0, 0, 0);
        world->scene->setPerspective(95, 0.1f, 10000);
        glPushMatrix();
        draw(*world->scene, ms, float(beat));
        glPopMatrix();
        glFinish();
    }
}

void fogTunnel(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float) { d.renderFogTunnel(ms); });
}
void fogTunnelGridOnly(benchmark::State& s)
{
    runScene(s, 100.5, [](DemoScene& d, int ms, float) { d.renderFogTunnel(ms); });
}
void spinningMesh(benchmark::State& s)
{
    runScene(s, 351.5, [](DemoScene& d, int ms, float) { d.renderSpinningMesh(ms); });
}
void ringTunnel(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float) { d.renderRingTunnel(ms); });
}
void pulseRings(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float) { d.renderPulseRings(ms, 1); });
}
void tileRings(benchmark::State& s)
{
    runScene(s, 500.5, [](DemoScene& d, int, float b) { d.renderTileRings(b, 1); });
}
void zoomSwarmMirrored(benchmark::State& s)
{
    runScene(s, 421.5, [](DemoScene& d, int ms, float b) { d.renderZoomSwarm(ms, b); });
}
void zoomSwarmLit(benchmark::State& s)
{
    runScene(s, 325.5, [](DemoScene& d, int ms, float b) { d.renderZoomSwarm(ms, b); });
}

} // namespace

BENCHMARK(fogTunnel)->Unit(benchmark::kMillisecond);
BENCHMARK(fogTunnelGridOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(spinningMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(ringTunnel)->Unit(benchmark::kMillisecond);
BENCHMARK(pulseRings)->Unit(benchmark::kMillisecond);
BENCHMARK(tileRings)->Unit(benchmark::kMillisecond);
BENCHMARK(zoomSwarmMirrored)->Unit(benchmark::kMillisecond);
BENCHMARK(zoomSwarmLit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
