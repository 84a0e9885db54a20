// Cost of each 3D scene at a busy beat on the GL at hand (llvmpipe when headless),
// one call into the 512x256 pass finished with glFinish.
// TROX_SCENE_DATA may name a folder with a full data set (data/ and its meshes);
// otherwise small generated pictures and meshes stand in.
// Each scene runs into the pass and into a 1x1 viewport, where nearly all that is
// left is the vertex work (transform, clipping, set-up and binning); and with the
// instances outside the view volume sent, or skipped as the fast mode skips them.
// Where the GL counts pipeline statistics the counters give, per call, the
// primitives sent, those that survive clipping and the fragments shaded.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/GlWindow.h"
#include "render/FramePaths.h"
#include "tests/scenes/SceneWorld.h"

#include "beat/Beat.h"
#include "compose/SpinningFlashes.h"
#include "scenes/ViewVolume.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

enum Target { pass = 0, tinyViewport = 1 };

bool hasPipelineStatistics()
{
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                            "GL_ARB_pipeline_statistics_query");
}

// The pipeline statistics of one call of `draw`.
class Statistics {
public:
    static constexpr GLenum kinds[] = {GL_PRIMITIVES_SUBMITTED_ARB, GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
                                       GL_FRAGMENT_SHADER_INVOCATIONS_ARB};
    static constexpr const char* names[] = {"prims", "clipped_prims", "fragments"};
    static constexpr int count = 3;

    void measure(const std::function<void()>& draw)
    {
        GLuint queries[count];
        glGenQueries(count, queries);
        // One query of a target may be active at a time.
        for (int i = 0; i < count; ++i) {
            glBeginQuery(kinds[i], queries[i]);
            draw();
            glEndQuery(kinds[i]);
            GLuint64 value = 0;
            glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &value);
            values[i] = double(value);
        }
        glDeleteQueries(count, queries);
    }

    double values[count] = {};
};

void runScene(benchmark::State& state, double beat, const std::function<void(DemoScene&, int, float, const FramePaths&)>& draw)
{
    SceneWorld* world = SceneWorld::get();
    if (!world) {
        state.SkipWithError(SceneWorld::failure());
        return;
    }
    const int ms = msAtBeat(beat);
    auto once = [&] {
        world->beginPass(0, 0, 0);
        // The fast mode's short cuts: instances outside the view left out, the fog
        // tunnel's bars sent last first.
        FramePaths paths;
        paths.cullInstances = paths.nearestFirst = state.range(1) != 0;
        if (state.range(0) == tinyViewport)
            glViewport(0, 0, 1, 1);
        setPerspective(*world->scene, 95, 0.1f, 10000);
        glPushMatrix();
        draw(*world->scene, ms, float(beat), paths);
        glPopMatrix();
        glFinish();
    };
    for (auto _ : state)
        once();
    if (hasPipelineStatistics()) {
        Statistics statistics;
        statistics.measure(once);
        for (int i = 0; i < Statistics::count; ++i)
            state.counters[Statistics::names[i]] = statistics.values[i];
    }
}

void fogTunnel(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float, const FramePaths& p) { renderFogTunnel(d, ms, p); });
}
void fogTunnelGridOnly(benchmark::State& s)
{
    runScene(s, 100.5, [](DemoScene& d, int ms, float, const FramePaths& p) { renderFogTunnel(d, ms, p); });
}
void spinningMesh(benchmark::State& s)
{
    runScene(s, 351.5, [](DemoScene& d, int ms, float, const FramePaths&) { renderSpinningMesh(d, ms); });
}
void ringTunnel(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float, const FramePaths& p) { renderRingTunnel(d, ms, p); });
}
void pulseRings(benchmark::State& s)
{
    runScene(s, 420.5, [](DemoScene& d, int ms, float, const FramePaths& p) { renderPulseRings(d, ms, 1, p); });
}
void tileRings(benchmark::State& s)
{
    runScene(s, 500.5, [](DemoScene& d, int, float b, const FramePaths& p) { renderTileRings(d, b, 1, p); });
}
void zoomSwarmMirrored(benchmark::State& s)
{
    runScene(s, 421.5, [](DemoScene& d, int ms, float b, const FramePaths& p) { renderZoomSwarm(d, ms, b, p); });
}
void zoomSwarmLit(benchmark::State& s)
{
    runScene(s, 325.5, [](DemoScene& d, int ms, float b, const FramePaths& p) { renderZoomSwarm(d, ms, b, p); });
}
// The first half-beat of a cycle of the weak table: seven copies drawn 19 times over.
void beatFlashesRepeated(benchmark::State& s)
{
    runScene(s, 128.25, [](DemoScene& d, int, float b, const FramePaths&) { drawBeatFlashes(d, b, 0.047f); });
}
void beatFlashes(benchmark::State& s)
{
    runScene(s, 200.25, [](DemoScene& d, int, float b, const FramePaths&) { drawBeatFlashes(d, b, 0.047f); });
}
// The same two summed as the fast mode draws them.
void beatFlashesRepeatedSummed(benchmark::State& s)
{
    runScene(s, 128.25, [](DemoScene& d, int, float b, const FramePaths&) { drawSummedBeatFlashes(d, b, 0.047f); });
}
void beatFlashesSummed(benchmark::State& s)
{
    runScene(s, 200.25, [](DemoScene& d, int, float b, const FramePaths&) { drawSummedBeatFlashes(d, b, 0.047f); });
}

} // namespace

#define SCENE_BENCHMARK(name)                                                                         \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->ArgNames({"vertices_only", "fast"})->ArgsProduct( \
        {{pass, tinyViewport}, {0, 1}})

SCENE_BENCHMARK(fogTunnel);
SCENE_BENCHMARK(fogTunnelGridOnly);
SCENE_BENCHMARK(spinningMesh);
SCENE_BENCHMARK(ringTunnel);
SCENE_BENCHMARK(pulseRings);
SCENE_BENCHMARK(tileRings);
SCENE_BENCHMARK(zoomSwarmMirrored);
SCENE_BENCHMARK(zoomSwarmLit);
// The flashes set a viewport of their own.
BENCHMARK(beatFlashesRepeated)->Unit(benchmark::kMillisecond)->ArgNames({"vertices_only", "fast"})->Args({pass, 0});
BENCHMARK(beatFlashes)->Unit(benchmark::kMillisecond)->ArgNames({"vertices_only", "fast"})->Args({pass, 0});
BENCHMARK(beatFlashesRepeatedSummed)->Unit(benchmark::kMillisecond)->ArgNames({"vertices_only", "fast"})->Args({pass, 0});
BENCHMARK(beatFlashesSummed)->Unit(benchmark::kMillisecond)->ArgNames({"vertices_only", "fast"})->Args({pass, 0});

BENCHMARK_MAIN();
