// The frame-time picture, drawn pixel by pixel with the program's own font.
#include "tools/capture/FrameTimePlot.h"

#include "beat/Beat.h"
#include "image/TextFont.h"
#include "timeline/Schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb backdrop{18, 18, 22}, chart{30, 30, 36}, gridLine{62, 62, 72}, ink{225, 225, 225};
constexpr Rgb inBudget{90, 170, 255}, overBudget{255, 150, 60}, budgetLine{235, 60, 60};
constexpr Rgb sceneColours[] = {{70, 110, 90}, {110, 80, 120}, {120, 100, 60}, {60, 90, 130}, {130, 70, 70}};

class Canvas {
public:
    Canvas(int width, int height, std::vector<uint8_t>& rgba) : width(width), height(height), rgba(rgba)
    {
        rgba.assign(size_t(width) * size_t(height) * 4, 255);
        fill(0, 0, width, height, backdrop);
    }

    void put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

    void fill(int x, int y, int w, int h, Rgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                put(i, j, c);
    }

    // Text with its top left corner at (x, y); returns the column after it.
    int text(int x, int y, const std::string& s, Rgb c)
    {
        for (unsigned char ch : s) {
            const unsigned char* rows = glyphRows(ch);
            const int drop = glyphDrop(ch);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (rows[row] & (0x10 >> col))
                        put(x + col, y + row + drop, c);
            x += 6;
        }
        return x;
    }

private:
    int width, height;
    std::vector<uint8_t>& rgba;
};

int textWidth(const std::string& s)
{
    return int(s.size()) * 6;
}

// The 3D scene layers a plan draws, one bit each.
unsigned scenesOf(int32_t ms)
{
    unsigned scenes = 0;
    for (const ScheduledCall& c : planFrame(ms))
        if (c.layer <= FrameLayer::zoomSwarm)
            scenes |= 1u << unsigned(c.layer);
    return scenes;
}

std::string sceneNames(unsigned scenes)
{
    std::string name;
    for (unsigned l = 0; l <= unsigned(FrameLayer::zoomSwarm); ++l)
        if (scenes & (1u << l))
            name += (name.empty() ? "" : "+") + std::string(layerName(FrameLayer(l)));
    return name.empty() ? "none" : name;
}

// Round figures for the time axis: the top at a multiple of 10 ms holding twice the
// budget, and the frames up to three times the 99th percentile, so one long frame
// does not flatten the rest.
double chartTop(const std::vector<PlottedFrame>& frames)
{
    std::vector<double> ms;
    for (const PlottedFrame& f : frames)
        ms.push_back(f.ms);
    std::sort(ms.begin(), ms.end());
    double top = 2 * FrameTimePlot::budgetMs;
    if (!ms.empty()) {
        const double p99 = ms[std::min(ms.size() - 1, size_t(std::ceil(0.99 * double(ms.size()))) - 1)];
        top = std::max(top, std::min(ms.back(), 3 * p99));
    }
    return std::ceil(top / 10.0) * 10.0;
}

void drawAxes(Canvas& canvas, const FrameTimePlot& plot)
{
    const int chartWidth = FrameTimePlot::width - FrameTimePlot::left - FrameTimePlot::right;
    const int chartHeight = FrameTimePlot::height - FrameTimePlot::top - FrameTimePlot::bottom;
    canvas.fill(FrameTimePlot::left, FrameTimePlot::top, chartWidth, chartHeight, chart);
    const double step = plot.topMs > 100 ? 20.0 : plot.topMs > 50 ? 10.0 : 5.0;
    for (double ms = 0; ms <= plot.topMs + 1e-9; ms += step) {
        const int y = plot.rowOf(ms);
        canvas.fill(FrameTimePlot::left, y, chartWidth, 1, gridLine);
        char label[16];
        std::snprintf(label, sizeof label, "%g", ms);
        canvas.text(FrameTimePlot::left - 6 - textWidth(label), y - 3, label, ink);
    }
    canvas.text(4, 6, "frame ms", ink);
    canvas.fill(FrameTimePlot::left, plot.rowOf(FrameTimePlot::budgetMs), chartWidth, 1, budgetLine);
}

// Over the frames, on a patch of the chart's own colour, so that they cannot hide it.
void labelBudget(Canvas& canvas, const FrameTimePlot& plot)
{
    const std::string label = "60 Hz budget, 16.7 ms";
    const int x = FrameTimePlot::left + 4, y = plot.rowOf(FrameTimePlot::budgetMs) - 11;
    canvas.fill(x - 2, y - 1, textWidth(label) + 3, 10, chart);
    canvas.text(x, y + 1, label, budgetLine);
}

// A coloured strip under the chart, a change of colour at each change of scene, and
// the scene's name where it fits after the name before it.
void drawScenes(Canvas& canvas, const FrameTimePlot& plot, const std::vector<SceneSpan>& scenes)
{
    const int stripTop = FrameTimePlot::height - FrameTimePlot::bottom + 4;
    int labelsEnd[2] = {0, 0}; // two rows of names, so that short scenes still get one
    for (size_t i = 0; i < scenes.size(); ++i) {
        const int x0 = std::max(FrameTimePlot::left, plot.columnOf(scenes[i].fromMs));
        const int x1 = i + 1 < scenes.size() ? plot.columnOf(scenes[i + 1].fromMs)
                                             : FrameTimePlot::width - FrameTimePlot::right;
        canvas.fill(x0, stripTop, std::max(1, x1 - x0), 8, sceneColours[i % std::size(sceneColours)]);
        // A name that would run off the picture's edge ends at it instead.
        const int x = std::min(x0 + 2, FrameTimePlot::width - 2 - textWidth(scenes[i].name));
        const int row = labelsEnd[0] <= x ? 0 : labelsEnd[1] <= x ? 1 : -1;
        if (row < 0)
            continue;
        const int y = stripTop + 12 + row * 11;
        canvas.fill(x0, stripTop + 8, 1, y - stripTop, gridLine);
        labelsEnd[row] = canvas.text(x, y, scenes[i].name, ink) + 6;
    }
    char range[64];
    std::snprintf(range, sizeof range, "show ms %d to %d", plot.fromMs, plot.toMs);
    canvas.text(FrameTimePlot::width - FrameTimePlot::right - textWidth(range), FrameTimePlot::height - 10, range, ink);
}

} // namespace

std::vector<SceneSpan> sceneSpans(const std::vector<int32_t>& showMs)
{
    // Scenes that take turns beat by beat belong to one section: each is named by
    // every scene its eight beats draw.
    constexpr double sectionBeats = 8.0;
    std::vector<std::pair<int32_t, unsigned>> sections;
    for (int32_t ms : showMs) {
        const double section = std::floor((double(beatAt(ms)) + 1.0) / sectionBeats);
        if (sections.empty() || std::floor((double(beatAt(sections.back().first)) + 1.0) / sectionBeats) != section)
            sections.push_back({ms, 0});
        sections.back().second |= scenesOf(ms);
    }
    std::vector<SceneSpan> spans;
    for (const auto& [from, scenes] : sections) {
        std::string name = sceneNames(scenes);
        if (spans.empty() || spans.back().name != name)
            spans.push_back({from, std::move(name)});
    }
    return spans;
}

int FrameTimePlot::rowOf(double ms) const
{
    const int chartHeight = height - top - bottom;
    const double at = std::clamp(ms / topMs, 0.0, 1.0);
    return top + chartHeight - 1 - int(std::lround(at * (chartHeight - 1)));
}

int FrameTimePlot::columnOf(int32_t showMs) const
{
    const int chartWidth = width - left - right;
    const double at = double(int64_t(showMs) - fromMs) / double(int64_t(toMs) - fromMs);
    return left + int(std::clamp(at, 0.0, 1.0) * (chartWidth - 1));
}

FrameTimePlot plotFrameTimes(const std::vector<PlottedFrame>& frames, const std::vector<SceneSpan>& scenes,
                             int32_t fromMs, int32_t toMs)
{
    FrameTimePlot plot;
    plot.fromMs = fromMs;
    plot.toMs = std::max(toMs, fromMs + 1);
    plot.topMs = chartTop(frames);
    Canvas canvas(FrameTimePlot::width, FrameTimePlot::height, plot.rgba);
    drawAxes(canvas, plot);
    for (const PlottedFrame& f : frames) {
        const int x = plot.columnOf(f.showMs), y = plot.rowOf(f.ms);
        const Rgb c = f.ms > FrameTimePlot::budgetMs ? overBudget : inBudget;
        canvas.put(x, y, c);
        canvas.put(x, y - 1, c);
    }
    labelBudget(canvas, plot);
    drawScenes(canvas, plot, scenes);
    return plot;
}
