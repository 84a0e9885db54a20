// The benchmark's drawing scale: the show's controller against the measured frames.
#include "tools/capture/BenchmarkScale.h"

#include "app/FrameTimes.h"
#include "tools/capture/ShowRenderer.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

// Keeps one drawing scale for each measured frame and, when adapting, lets each frame's time steer
// the scale of those after it. The order around a frame is beforeFrame, the drawing, then
// afterFrame, so the entry at index i in scales belongs to frame i. drawAgainAt and print both
// rely on that pairing.
BenchmarkScale::BenchmarkScale(ShowRenderer& show, bool adapting, double refreshHz)
    : show(show), adapting(adapting), refreshHz(refreshHz)
{
    // glGetString needs a current GL context, so the renderer must be started before this object
    // is built.
    if (adapting)
        drawing = DrawingScale(ScaleRequest{}, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), refreshHz);
}

void BenchmarkScale::beforeFrame()
{
    if (!adapting)
        return;
    drawing.follow(show.outputScale());
    show.setDrawScale(drawing.current());
}

void BenchmarkScale::afterFrame(double frameMs)
{
    // Recorded at a fixed scale too, since print groups the times by this list.
    scales.push_back(show.drawScale());
    drawing.frameDone(frameMs);
}

void BenchmarkScale::drawAgainAt(int64_t frame)
{
    // A frame that was never recorded leaves the renderer's scale as it is.
    if (adapting && frame >= 0 && size_t(frame) < scales.size())
        show.setDrawScale(scales[size_t(frame)]);
}

void BenchmarkScale::print(const std::vector<double>& frameMs) const
{
    std::map<double, std::vector<double>> byScale;
    for (size_t i = 0; i < frameMs.size() && i < scales.size(); ++i)
        byScale[scales[i]].push_back(frameMs[i]);
    const std::vector<ScaleStep>& taken = steps();
    if (adapting) {
        std::printf("scale: auto on a k %.4g output, starting at %.4g; %zu steps", show.outputScale(),
                    scales.empty() ? 0.0 : scales.front(), taken.size());
        for (const ScaleStep& s : taken)
            std::printf("%s %.4g -> %.4g at %.1f s", &s == &taken.front() ? ":" : ",", s.from, s.to, s.atMs / 1000);
        std::printf("; ends at %.4g\n", scales.empty() ? 0.0 : scales.back());
    }
    for (const auto& [k, ms] : byScale) {
        const FrameStats s = frameStats(ms);
        std::printf("scale %.4g: frames %zu  median %.3f  p99 %.3f  max %.3f ms\n", k, ms.size(), s.median, s.p99,
                    s.max);
    }
    // After the first second of frames: how many missed one refresh, and two.
    const double budget = 1000.0 / refreshHz;
    // Adding 0.5 rounds the rate, so 59.94 Hz skips 60 frames; the minimum keeps a shorter run's
    // iterator within the list.
    const size_t first = std::min(frameMs.size(), size_t(refreshHz + 0.5));
    const auto over = [&](double limit) {
        return std::count_if(frameMs.begin() + long(first), frameMs.end(), [&](double ms) { return ms > limit; });
    };
    // At 60 Hz the two limits are 16.7 ms and 33.9 ms.
    std::printf("after the first second: %ld of %zu frames over %.1f ms, %ld over %.1f ms\n", long(over(budget)),
                frameMs.size() - first, budget, long(over(2 * budget + 0.6)), 2 * budget + 0.6);
    std::printf("scale_steps=%zu final_scale=%.4g\n", taken.size(), scales.empty() ? 0.0 : scales.back());
}
