// Frame timing: the whole show once for the frame times, then every tenth frame
// again with each layer finished and timed on its own, since a software renderer
// defers its work and only a finish tells what a layer cost.
#include "tools/capture/FrameBenchmark.h"

#include "tools/capture/BenchmarkScale.h"
#include "app/FrameTimes.h"
#include "output/Interrupts.h"
#include "output/StagedOutput.h"
#include "tools/capture/CaptureModes.h"
#include "tools/capture/FrameTimePlot.h"
#include "tools/capture/Progress.h"
#include "timeline/FrameHooks.h"
#include "timeline/Schedule.h"
#include "timeline/StackedOverlays.h"
#include "timeline/SumReport.h"

#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time as a fraction, so 1500 microseconds reads as 1.5. The clock is the steady one, so a
// change of the system time during a run cannot bend a measurement.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The process's processor time, every thread's (a software renderer's included), ms.
double cpuMsNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds joined in one figure: 2 s and 500000000 ns give 2500.0. Since
    // threads add up, a difference of two readings can exceed the wall time between them: four
    // threads busy for 10 ms count as about 40.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// What timeLayer fills through its user pointer. The benchmark clears `frame` before each sampled
// frame, while `total` keeps growing through the second pass.
struct LayerTimes {
    std::map<std::string, double> total; // ms summed over the sampled frames
    std::map<std::string, double> frame; // ms of the frame being drawn
    std::map<std::string, Clock::time_point> open;
};

// Called at both ends of a layer while the second pass draws; needs the renderer's GL context to
// be current. Start times are kept by name, so layers of different names may overlap, but a second
// begin of the same name replaces the first.
void timeLayer(const char* layer, bool begin, void* user)
{
    auto* times = static_cast<LayerTimes*>(user);
    // At a begin this drains earlier work, so that it is not charged to this layer; at an end it
    // makes the layer's own work complete before the clock is read.
    glFinish();
    if (begin) {
        times->open[layer] = Clock::now();
        return;
    }
    const double ms = msSince(times->open[layer]);
    // Added rather than assigned, so a layer reported several times in one frame counts with all
    // its parts.
    times->total[layer] += ms;
    times->frame[layer] += ms;
}

// What the first pass measured of each frame.
struct MeasuredFrames {
    // showMs, wallMs and cpuMs run in parallel, one entry a frame drawn in the first pass.
    std::vector<int32_t> showMs;
    std::vector<double> wallMs, cpuMs;
    // Entry j belongs to frame 10 * j: entry 2 holds the layers of frame 20.
    std::vector<std::map<std::string, double>> layers; // every tenth frame's, from the second pass
};

// The layers in the order a frame draws them, for the CSV's columns.
std::vector<std::string> layerColumns(const LayerTimes& layers)
{
    std::vector<std::string> order = {"scene-setup"};
    for (FrameLayer l : {FrameLayer::fogTunnel, FrameLayer::spinningMesh, FrameLayer::ringTunnel,
                         FrameLayer::pulseRings, FrameLayer::tileRings, FrameLayer::zoomSwarm, FrameLayer::beatFlashes})
        order.push_back(layerName(l));
    order.insert(order.end(), {"reduction-chain", "clear", "overlay-stack"});
    for (FrameLayer l : {FrameLayer::imageLayer, FrameLayer::redImage, FrameLayer::glowStack, FrameLayer::flicker})
        order.push_back(layerName(l));
    order.insert(order.end(), {"band-copy", layerName(FrameLayer::invertedOverlay), "freeze-copy",
                               layerName(FrameLayer::freezeFrame), "mirror-copy", layerName(FrameLayer::mirrorTiles)});
    std::vector<std::string> columns;
    // Layers that were never timed get no column.
    for (const std::string& name : order)
        if (layers.total.count(name))
            columns.push_back(name);
    // Timed names that the list above lacks still get a column, after the known ones and in
    // alphabetical order.
    for (const auto& [name, total] : layers.total)
        if (std::find(order.begin(), order.end(), name) == order.end())
            columns.push_back(name);
    return columns;
}

// One row a frame; a layer's cell is empty in the frames the second pass did not time.
bool writeFrameTimes(const CaptureRequest& r, const MeasuredFrames& f, const std::vector<std::string>& columns,
                     const std::vector<double>& scales, std::string* error)
{
    output::StagedFile file;
    if (!file.open(r.frameTimesOut, r.overwrite ? output::Existing::replace : output::Existing::keep, error))
        return false;
    std::FILE* out = file.stream();
    std::fprintf(out, "show_ms,frame_ms,cpu_ms");
    for (const std::string& name : columns)
        std::fprintf(out, ",%s_ms", name.c_str());
    std::fprintf(out, ",scale\n");
    for (size_t k = 0; k < f.showMs.size(); ++k) {
        std::fprintf(out, "%d,%.3f,%.3f", f.showMs[k], f.wallMs[k], f.cpuMs[k]);
        // Frame 20 finds its layers at index 2; frame 21 gets null and so empty cells.
        const std::map<std::string, double>* layers = k % 10 == 0 && k / 10 < f.layers.size() ? &f.layers[k / 10] : nullptr;
        for (const std::string& name : columns) {
            // The default iterator only gives both branches one type; it is not read, because
            // `layers` is tested first below.
            const auto at = layers ? layers->find(name) : std::map<std::string, double>::const_iterator{};
            if (layers && at != layers->end())
                std::fprintf(out, ",%.3f", at->second);
            else
                std::fprintf(out, layers ? ",0" : ",");
        }
        // A frame without a recorded scale is written as 1.
        std::fprintf(out, ",%g\n", k < scales.size() ? scales[k] : 1.0);
    }
    // Checked after the last row and before the commit, so an interrupt during the writing also
    // keeps the new file from taking the old one's place.
    if (output::InterruptNote::arrived()) {
        *error = "interrupted; " + r.frameTimesOut + " was left as it was";
        return false;
    }
    return file.commit(error);
}

bool writePlot(const CaptureRequest& r, const MeasuredFrames& f, int from, int to, std::string* error)
{
    std::vector<PlottedFrame> frames;
    for (size_t k = 0; k < f.showMs.size(); ++k)
        frames.push_back({f.showMs[k], f.wallMs[k]});
    const FrameTimePlot plot = plotFrameTimes(frames, sceneSpans(f.showMs), from, to);
    // The plot has its top row first and writeWholePng wants the bottom row first, so output row 0
    // is copied from row height - 1, row 1 from height - 2, and so on.
    std::vector<uint8_t> bottomUp(plot.rgba.size());
    const size_t row = size_t(FrameTimePlot::width) * 4;
    for (int y = 0; y < FrameTimePlot::height; ++y)
        std::copy_n(plot.rgba.begin() + ptrdiff_t(row * size_t(FrameTimePlot::height - 1 - y)), row,
                    bottomUp.begin() + ptrdiff_t(row * size_t(y)));
    return writeWholePng(r.plotOut, r.overwrite, FrameTimePlot::width, FrameTimePlot::height, bottomUp.data(), error);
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
    // Must come before the counting below, since the increments create the entries that this test
    // looks for.
    if (!counts->taken.count(shortcut) && !counts->fellBack.count(shortcut))
        counts->order.push_back(shortcut);
    // A null fallback means that the shortcut was taken; otherwise it is the reason, counted
    // separately for each shortcut.
    if (fallback)
        ++counts->fellBack[shortcut][fallback];
    else
        ++counts->taken[shortcut];
}

// One line: the driver, how the stack could sum, what the probe chose, then each
// shortcut's frames.
void printPaths(const PathCounts& counts, const SumVerdicts& sums)
{
    // glGetString can return null, which must not reach %s, hence the substitutes below.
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
                // Builds the list with its opening bracket only: reasons a and b with 3 and 2
                // frames give " (a 3, b 2". The print below closes it when there was a reason.
                why += (why.empty() ? " (" : ", ") + reason + " " + std::to_string(n);
            }
        std::printf("; %s: %lld %s, %lld literal%s%s", name.c_str(),
                    static_cast<long long>(taken != counts.taken.end() ? taken->second : 0),
                    summed ? "summed" : "taken", static_cast<long long>(literal), why.c_str(), why.empty() ? "" : ")");
    }
    std::printf("\n");
}

} // namespace

// Draws the range twice. The first pass gives the frame times without the layer hook, whose
// finishes would change them; the second gives the layer times. Both hooks point at locals of this
// function, so each is removed right after its pass. Returns 1 when interrupted or when an output
// file fails, else 0.
int runFrameBenchmark(ShowRenderer& show, const CaptureRequest& r)
{
    const int from = r.from.value_or(showFirstMs), to = r.to.value_or(showEndMs);
    const int64_t count = frameCount(from, to, r.rate);
    MeasuredFrames times;
    std::vector<double>& frameMs = times.wallMs;
    frameMs.reserve(size_t(count));
    Progress progress("benchmark frames", count);
    PathCounts paths;
    setFramePathHook(countPath, &paths);
    BenchmarkScale scale(show, r.adaptScale, double(r.rate.numerator) / double(r.rate.denominator));
    Clock::time_point started = Clock::now();
    for (int64_t k = 0; k < count && !output::InterruptNote::arrived(); ++k) {
        // Outside the timed stretch, so that work on the scale does not count towards the frame's
        // wall time.
        scale.beforeFrame();
        Clock::time_point t = Clock::now();
        const double cpu = cpuMsNow();
        times.showMs.push_back(frameTime(from, r.rate, k));
        show.render(times.showMs.back(), false);
        frameMs.push_back(msSince(t));
        scale.afterFrame(frameMs.back());
        times.cpuMs.push_back(cpuMsNow() - cpu);
        progress.step(k + 1);
    }
    // Covers the whole loop, scale and progress work included, so it can exceed the sum of the
    // frame times.
    double wallMs = msSince(started);
    setFramePathHook(nullptr, nullptr);
    progress.done();

    LayerTimes layers;
    setFrameLayerHook(timeLayer, &layers);
    int64_t sampled = 0;
    // `sampled` counts the frames really drawn: a range of 25 frames samples 0, 10 and 20, which
    // makes 3.
    for (int64_t k = 0; k < count && !output::InterruptNote::arrived(); k += 10, ++sampled) {
        scale.drawAgainAt(k);
        layers.frame.clear();
        show.render(frameTime(from, r.rate, k), false);
        times.layers.push_back(layers.frame);
    }
    setFrameLayerHook(nullptr, nullptr);
    // An interrupt ends either loop early and leaves partial measurements, so this comes before
    // any figure is printed or file opened.
    if (output::InterruptNote::arrived()) {
        std::fprintf(stderr, "trox-tool capture: interrupted; nothing was written\n");
        return 1;
    }

    std::vector<std::pair<double, std::string>> byCost;
    // The mean is over all sampled frames, also those without the layer: 30 ms in one of 3 frames
    // gives 10. An empty range divides by 1 instead of 0.
    for (const auto& [name, total] : layers.total)
        byCost.emplace_back(total / double(sampled ? sampled : 1), name);
    // Sorting through reverse iterators puts the costliest layer first.
    std::sort(byCost.rbegin(), byCost.rend());
    std::printf("per layer (mean ms per frame over %lld sampled frames, each layer finished on its own):\n",
                static_cast<long long>(sampled));
    for (const auto& [mean, name] : byCost)
        std::printf("  %-16s %7.3f\n", name.c_str(), mean);

    FrameStats s = frameStats(frameMs);
    // Show time covered per wall time spent: 10000 ms of show drawn in 5000 ms gives 2. The time
    // of frame `count`, one past the last, closes the span so that the last frame's duration
    // counts too.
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
    std::string error;
    // The figures are already printed here, so a failed write does not lose them. The CSV goes
    // first, and if it fails the plot is not attempted.
    for (const std::string& path : {r.frameTimesOut, r.plotOut}) {
        if (path.empty())
            continue;
        const bool written = path == r.frameTimesOut
            ? writeFrameTimes(r, times, layerColumns(layers), scale.frameScales(), &error)
            : writePlot(r, times, from, to, &error);
        if (!written) {
            std::fprintf(stderr, "trox-tool capture: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "capture: %s\n", path.c_str());
    }
    return 0;
}
