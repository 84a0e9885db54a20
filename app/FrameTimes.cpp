// Nearest-rank statistics over the frames, and the summary line built from them.
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Gathers frame times and counts scale changes as they arrive, leaving the statistics until a
// summary is asked for. frameStats sorts its own copy, so the gathered times keep their order.
FrameStats frameStats(std::vector<double> ms)
{
    if (ms.empty())
        return {0, 0, 0, 0, 0};
    std::sort(ms.begin(), ms.end());
    // Needs ms sorted and not empty, or the index would wrap below zero. With 10 frames, p = 0.95
    // gives ceil(9.5) = 10, so index 9.
    auto rank = [&](double p) { return ms[std::min(ms.size(), size_t(std::ceil(p * double(ms.size())))) - 1]; };
    double sum = 0;
    for (double v : ms)
        sum += v;
    return {rank(0.5), rank(0.95), rank(0.99), ms.back(), sum / double(ms.size())};
}

void FrameTimes::add(double frameMs, double scale)
{
    // The first frame has no predecessor, so its scale counts as no step.
    if (!ms.empty() && scale != lastScale)
        ++steps;
    lastScale = scale;
    ms.push_back(frameMs);
}

std::string FrameTimes::summary(double shownPerSecond, int paceChanges) const
{
    const FrameStats s = frameStats(ms);
    char line[256];
    std::snprintf(line, sizeof line,
                  "trox: %zu frames; frame ms median %.1f, p99 %.1f, worst %.1f; %d scale step%s; "
                  "last shown at %.0f a second, %d change%s of pace",
                  ms.size(), s.median, s.p99, s.max, steps, steps == 1 ? "" : "s", shownPerSecond, paceChanges,
                  paceChanges == 1 ? "" : "s");
    return line;
}
