// The drawing scale's controller: hysteresis over measured frame times.
#include "app/ScaleController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Reads a requested scale, recognizes software renderers by name, and moves the drawing scale
// along a ladder of rungs. Measured times enter through frameDone, which steps down when recent
// frames overrun the refresh budget and up only after a hold with lasting headroom. Both moves go
// through change, which starts the judging afresh.
bool parseScaleRequest(std::string_view text, ScaleRequest& request)
{
    if (text == "auto") {
        request = ScaleRequest{};
        return true;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The negated range also refuses NaN, which from_chars can parse; stop != end refuses trailing
    // text.
    if (text.empty() || error != std::errc() || stop != end || !(value >= 1.0 && value <= maxScale))
        return false;
    request = ScaleRequest{false, value};
    return true;
}

bool softwareRenderer(const char* renderer)
{
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "lavapipe", "Software Rasterizer", "swrast"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

ScaleController::ScaleController(std::vector<double> steps, double startAt, double refreshHz)
    : ladder(steps.empty() ? std::vector<double>{1.0} : std::move(steps)),
      budget(1000.0 / (refreshHz > 0 ? refreshHz : 60.0)), holdMs(ladder.size(), firstHoldMs)
{
    // Climbs to the last rung not above startAt, which needs the ladder in ascending order.
    while (rung + 1 < int(ladder.size()) && ladder[size_t(rung) + 1] <= startAt)
        ++rung;
}

double ScaleController::frameDone(double frameMs)
{
    clockMs += std::max(frameMs, budget);
    if (++sinceChange > settleFrames)
        recent.push_back(frameMs);
    if (recent.size() > size_t(judgedFrames))
        recent.erase(recent.begin());
    // Slowing down is considered first; lastingHeadroom reads the rung above, so the bounds test
    // must precede it.
    if (fallingBehind() && rung > 0) {
        // The rung left for being too slow waits longer before it is tried again.
        holdMs[size_t(rung)] = std::min(holdMs[size_t(rung)] * 2, longestHoldMs);
        change(rung - 1);
    } else if (rung + 1 < int(ladder.size()) && lastingHeadroom()) {
        change(rung + 1);
    }
    return scale();
}

void ScaleController::change(int to)
{
    taken.push_back({clockMs, ladder[size_t(rung)], ladder[size_t(to)]});
    rung = to;
    changedAtMs = clockMs;
    sinceChange = 0;
    // Times measured at the old scale must not judge the new one.
    recent.clear();
}

bool ScaleController::fallingBehind() const
{
    if (recent.size() < size_t(lateWindow))
        return false;
    const auto late = std::count_if(recent.end() - lateWindow, recent.end(), [&](double ms) { return ms > budget; });
    return late >= lateFrames;
}

bool ScaleController::lastingHeadroom() const
{
    const double next = ladder[size_t(rung) + 1], now = ladder[size_t(rung)];
    // The hold belongs to the rung above, so one left as too slow keeps its lengthened wait.
    if (clockMs - changedAtMs < holdMs[size_t(rung) + 1] || recent.size() < size_t(lateWindow))
        return false;
    // Nearly the slowest frame since the change, grown by the pixels of the next rung.
    std::vector<double> sorted = recent;
    const size_t at = std::min(sorted.size() - 1, size_t(std::ceil(0.95 * double(sorted.size()))) - 1);
    std::nth_element(sorted.begin(), sorted.begin() + long(at), sorted.end());
    // Cost is taken to grow with the pixel count: from scale 1 to 1.5, 4 ms becomes 4 * 1.5 * 1.5
    // = 9 ms.
    const double grown = sorted[at] * (next / now) * (next / now);
    return grown < headroomShare * budget;
}
