// Frame timing: the whole show once for the frame times, then every tenth frame
// again with each layer finished and timed on its own, since a software renderer
// defers its work and only a finish tells what a layer cost.
#include "tools/capture/FrameBenchmark.h"

#include "tools/capture/BenchmarkScale.h"
#include "tools/capture/CaptureModes.h"
#include "tools/capture/Progress.h"
#include "timeline/FrameHooks.h"
#include "timeline/StackedOverlays.h"
#include "timeline/SumReport.h"

#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct LayerTimes {
    std::map<std::string, double> total; // ms summed over the sampled frames
    std::map<std::string, Clock::time_point> open;
};

void timeLayer(const char* layer, bool begin, void* user)
{
    auto* times = static_cast<LayerTimes*>(user);
    glFinish();
    if (begin)
        times->open[layer] = Clock::now();
    else
        times->total[layer] += msSince(times->open[layer]);
}

// Per shortcut, in the order first reported: frames that took it, and those drawn as
// written by reason.
struct PathCounts {
    std::vector<std::string> order;
    std::map<std::string, int64_t> taken;
    std::map<std::string, std::map<std::string, int64_t>> fellBack;
};

void countPath(const char* shortcut, const char* fallback, void* user)
{
    auto* counts = static_cast<PathCounts*>(user);
    if (!counts->taken.count(shortcut) && !counts->fellBack.count(shortcut))
        counts->order.push_back(shortcut);
    if (fallback)
        ++counts->fellBack[shortcut][fallback];
    else
        ++counts->taken[shortcut];
}

// One line: the driver, how the stack could sum, what the probe chose, then each
// shortcut's frames.
void printPaths(const PathCounts& counts, const SumVerdicts& sums)
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("paths: renderer %s; version %s; the stack can sum by %s; %s", renderer ? renderer : "(unknown)",
                version ? version : "(unknown)", stackPathName(), summedLayersText(sums).c_str());
    for (const std::string& name : counts.order) {
        const bool summed = name == "stack" || name == "flashes";
        const auto taken = counts.taken.find(name);
        const auto fell = counts.fellBack.find(name);
        int64_t literal = 0;
        std::string why;
        if (fell != counts.fellBack.end())
            for (const auto& [reason, n] : fell->second) {
                literal += n;
                why += (why.empty() ? " (" : ", ") + reason + " " + std::to_string(n);
            }
        std::printf("; %s: %lld %s, %lld literal%s%s", name.c_str(),
                    static_cast<long long>(taken != counts.taken.end() ? taken->second : 0),
                    summed ? "summed" : "taken", static_cast<long long>(literal), why.c_str(), why.empty() ? "" : ")");
    }
    std::printf("\n");
}

} // namespace

FrameStats frameStats(std::vector<double> ms)
{
    if (ms.empty())
        return {0, 0, 0, 0, 0};
    std::sort(ms.begin(), ms.end());
    auto rank = [&](double p) { return ms[std::min(ms.size(), size_t(std::ceil(p * double(ms.size())))) - 1]; };
    double sum = 0;
    for (double v : ms)
        sum += v;
    return {rank(0.5), rank(0.95), rank(0.99), ms.back(), sum / double(ms.size())};
}

int runFrameBenchmark(ShowRenderer& show, const CaptureRequest& r)
{
    const int from = r.from.value_or(showFirstMs), to = r.to.value_or(showEndMs);
    const int64_t count = frameCount(from, to, r.rate);
    std::vector<double> frameMs;
    frameMs.reserve(size_t(count));
    Progress progress("benchmark frames", count);
    PathCounts paths;
    setFramePathHook(countPath, &paths);
    BenchmarkScale scale(show, r.adaptScale, double(r.rate.numerator) / double(r.rate.denominator));
    Clock::time_point started = Clock::now();
    for (int64_t k = 0; k < count; ++k) {
        scale.beforeFrame();
        Clock::time_point t = Clock::now();
        show.render(frameTime(from, r.rate, k), false);
        frameMs.push_back(msSince(t));
        scale.afterFrame(frameMs.back());
        progress.step(k + 1);
    }
    double wallMs = msSince(started);
    setFramePathHook(nullptr, nullptr);
    progress.done();

    LayerTimes layers;
    setFrameLayerHook(timeLayer, &layers);
    int64_t sampled = 0;
    for (int64_t k = 0; k < count; k += 10, ++sampled) {
        scale.drawAgainAt(k);
        show.render(frameTime(from, r.rate, k), false);
    }
    setFrameLayerHook(nullptr, nullptr);

    std::vector<std::pair<double, std::string>> byCost;
    for (const auto& [name, total] : layers.total)
        byCost.emplace_back(total / double(sampled ? sampled : 1), name);
    std::sort(byCost.rbegin(), byCost.rend());
    std::printf("per layer (mean ms per frame over %lld sampled frames, each layer finished on its own):\n",
                static_cast<long long>(sampled));
    for (const auto& [mean, name] : byCost)
        std::printf("  %-16s %7.3f\n", name.c_str(), mean);

    FrameStats s = frameStats(frameMs);
    double realtime = wallMs > 0 ? double(frameTime(from, r.rate, count) - from) / wallMs : 0;
    std::printf("frames %lld at %lld/%lld fps, %dx%d, %u hardware threads\n", static_cast<long long>(count),
                static_cast<long long>(r.rate.numerator), static_cast<long long>(r.rate.denominator), show.width(),
                show.height(), std::thread::hardware_concurrency());
    std::printf("frame ms: median %.3f  p95 %.3f  p99 %.3f  max %.3f  mean %.3f;  %.1f frames per second\n", s.median,
                s.p95, s.p99, s.max, s.mean, double(count) * 1000.0 / wallMs);
    std::printf("benchmark: frames=%lld median_ms=%.3f p95_ms=%.3f p99_ms=%.3f max_ms=%.3f realtime=%.3f\n",
                static_cast<long long>(count), s.median, s.p95, s.p99, s.max, realtime);
    printPaths(paths, show.sums());
    scale.print(frameMs);
    return 0;
}
