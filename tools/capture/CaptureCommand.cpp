// trox-tool capture: stills, frame sequences, video, a contact sheet and the frame
// benchmark, all drawn by the show's own code at times the tool sets.
#include "app/ScaleController.h"
#include "assets/FrameGeometry.h"
#include "beat/Beat.h"
#include "tools/Commands.h"
#include "tools/capture/CaptureModes.h"
#include "tools/cli/ArgParser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using cli::UsageError;

// Turns the command line into one CaptureRequest and hands it to runCapture. The table here names
// the options; capture reads them in a fixed order, with the mode first because the later checks
// depend on it. Each reader fills its part of the request or throws a UsageError, so nothing is
// rendered until the whole line has been accepted. Paths are made absolute on the way.
const cli::CommandSpec spec{
    "trox-tool capture",
    {"[OPTIONS] --at MS... | --beat B...  --out PATH",
     "[OPTIONS] --from MS --to MS --out DIR",
     "[OPTIONS] --video FILE.mp4|- [--from MS] [--to MS]",
     "[OPTIONS] --sheet FILE.png [--every BEATS]",
     "[OPTIONS] --benchmark"},
    "Renders the show headless with its own code at the times asked for. One mode a run:\n"
    "stills (--at, --beat), a numbered PNG sequence (--from and --to with --out), a\n"
    "video with the soundtrack, a contact sheet, or the frame benchmark.\n",
    {
        {"at", 0, "MS", "a still at this show time (repeatable)"},
        {"beat", 0, "B", "a still at the first millisecond of this beat (repeatable)"},
        {"out", 'o', "PATH", "where stills and sequences go: the file for one still,\n"
                             "a folder for several or for a sequence (a new or empty\n"
                             "one; it appears whole)"},
        {"from", 0, "MS", "first show time of a sequence, video or benchmark"},
        {"to", 0, "MS", "end of the range (not included)"},
        {"video", 0, "FILE", "an H.264 video with the soundtrack (the whole show by\n"
                             "default); - writes a Matroska stream to standard output"},
        {"sheet", 0, "FILE", "a contact sheet of the show"},
        {"every", 0, "BEATS", "the contact sheet's step (default 4, at least 0.25)"},
        {"benchmark", 0, nullptr, "render the whole show, print frame times"},
        {"frame-times", 0, "FILE", "with --benchmark: also write every frame's times as CSV\n"
                                   "(show ms, frame ms, CPU ms, each layer's ms, scale)"},
        {"plot", 0, "FILE", "with --benchmark: also draw the frame times over the show\n"
                            "as a PNG, with the scenes and the 60 Hz budget"},
        {"fps", 0, "RATE", "frames per second, any positive rate: 50, 60000/1001 or\n"
                           "29.97 (default 60)"},
        {"data", 0, "DIR", "the data set (default: the current directory)"},
        {"size", 0, "WxH", "the window size (default 640x480; 64 to 8192 each way)"},
        {"hd", 0, nullptr, "draw the whole frame sharp at the window's size: the\n"
                           "640x480 layout scaled by min(W/640, H/272), the band\n"
                           "centred with black around it"},
        {"scale", 0, "K", "with --hd, draw the frame at K times the 640x480 layout\n"
                          "(1 up to the window's own scale) into a target of its\n"
                          "own and show it scaled, filtered, to the window; auto,\n"
                          "for --benchmark only, chooses K from the frame times as\n"
                          "the show does and reports its steps (default: the\n"
                          "window's own scale)"},
        {"display", 0, nullptr, "draw in a visible window instead of offscreen"},
        {"literal", 0, nullptr, "draw every scheduled call on its own: the slower\n"
                                "reference picture the fast one is measured against"},
        {"force", 'y', nullptr, "overwrite output files that already exist, and a\n"
                                "sequence folder that holds only frames"},
        {"jobs", 'j', "N", "render a sequence or a video in N processes side by side\n"
                           "(default: one per core this process may use); the frames\n"
                           "are the same as with --jobs 1"},
    },
    "Times are show milliseconds; the music starts at 400 and the show ends at beat 606\n"
    "(202334 ms).\n"};

// Also below the largest 32-bit int, 2147483647, so msValue can narrow its result without loss.
constexpr int64_t latestMs = 2000000000; // far past the show; keeps frame arithmetic in range
constexpr int minSide = 64, maxSide = 8192;

// Anchors a relative path to the directory that is current at the call. The path need not exist
// yet, and symbolic links in it are not resolved.
std::string absolutePath(const std::string& p)
{
    return std::filesystem::absolute(p).string();
}

// Splits the value at its first x and stores the two sides only after both have passed, so a
// refused size leaves the request's width and height untouched.
void parseSize(const cli::Given& g, int* w, int* h)
{
    const std::string& v = g.value;
    size_t x = v.find('x');
    int64_t width = 0, height = 0;
    // The test for a missing x comes first, as the substr calls need a real position. For "640x"
    // the second part is an empty view, not an out-of-range one.
    if (x == std::string::npos || !cli::parseWhole(std::string_view(v).substr(0, x), &width) ||
        !cli::parseWhole(std::string_view(v).substr(x + 1), &height) || width <= 0 || height <= 0)
        throw UsageError("--size wants WxH, two positive whole numbers such as 1280x960, not '" + v + "'");
    // The range is tested on the 64-bit numbers, before the casts below: 4294967936 would
    // otherwise wrap round to a plausible 640.
    for (auto [side, n] : {std::pair{"width", width}, std::pair{"height", height}})
        if (n < minSide || n > maxSide)
            throw UsageError(std::string("--size ") + v + ": the " + side + " must be " + std::to_string(minSide) +
                             " to " + std::to_string(maxSide));
    *w = int(width);
    *h = int(height);
}

int msValue(const cli::Given& g)
{
    return int(cli::wholeValue(g, -latestMs, latestMs, "a whole number of show milliseconds"));
}

// Finds the single mode the options name, or none. Options are tested in the table's order, not
// the command line's, so the order in which they were typed does not matter.
CaptureMode chosenMode(const cli::ParsedLine& line)
{
    using M = CaptureMode;
    const std::pair<const char*, CaptureMode> modes[] = {
        {"at", M::stills}, {"beat", M::stills}, {"video", M::video}, {"sheet", M::sheet}, {"benchmark", M::benchmark}};
    const char* named = nullptr;
    CaptureMode chosen = M::none;
    for (auto [option, mode] : modes) {
        if (!line.has(option))
            continue;
        // Comparing modes rather than options lets --at and --beat stand together, as both mean
        // stills; --video with --sheet fails here.
        if (named && mode != chosen)
            throw UsageError(std::string("--") + named + " and --" + option + " are two modes; give one");
        if (!named)
            named = option;
        chosen = mode;
    }
    // A range names a sequence only when no other option has named a mode; beside --video or
    // --benchmark it just narrows the run. One end is enough to get here, and readTimes then asks
    // for the other.
    if (chosen == M::none && (line.has("from") || line.has("to")))
        return M::sequence;
    return chosen;
}

// Options that belong to one mode are refused with the others rather than ignored.
void refuseStrays(const cli::ParsedLine& line, CaptureMode mode)
{
    using M = CaptureMode;
    // Throws when the option is present and the chosen mode is not in its list. An option that was
    // not given passes whatever the mode.
    auto only = [&](const char* option, std::initializer_list<CaptureMode> modes, const char* which) {
        if (line.has(option) && std::find(modes.begin(), modes.end(), mode) == modes.end())
            throw UsageError(std::string("--") + option + " is only for " + which);
    };
    only("out", {M::stills, M::sequence}, "stills and sequences (--video and --sheet name their file)");
    only("every", {M::sheet}, "--sheet");
    only("frame-times", {M::benchmark}, "--benchmark");
    only("plot", {M::benchmark}, "--benchmark");
    only("jobs", {M::sequence, M::video}, "sequences and --video");
    // In effect this refuses a range for stills and for the contact sheet.
    for (const char* range : {"from", "to"})
        only(range, {M::sequence, M::video, M::benchmark}, "sequences, --video and --benchmark");
}

void readTimes(const cli::ParsedLine& line, CaptureRequest& r)
{
    // Goes through every given option instead of taking the last of a name, because --at and
    // --beat may repeat and each one adds a still. The same time given twice stays in the list
    // twice.
    for (const cli::Given& g : line.given) {
        std::string name = g.option->name;
        if (name == "at")
            r.times.push_back(msValue(g));
        else if (name == "beat")
            r.times.push_back(msAtBeat(cli::decimalValue(g, -1e6, 1e6, "a beat number")));
    }
    if (const cli::Given* g = line.last("from"))
        r.from = msValue(*g);
    if (const cli::Given* g = line.last("to"))
        r.to = msValue(*g);
    // runCapture and sequence read both ends of the range, so a sequence with one missing must
    // stop here.
    if (r.mode == CaptureMode::sequence && (!r.from || !r.to))
        throw UsageError("a sequence needs both --from and --to");
    // With a single end there is nothing to compare yet; for a video, the other end is filled in
    // and the check repeated in CaptureModes.cpp.
    if (r.from && r.to && *r.to <= *r.from)
        throw UsageError("--to must come after --from");
}

// Where the mode writes: --out for stills and sequences, the mode's own value otherwise.
void readOutput(const cli::ParsedLine& line, CaptureRequest& r)
{
    // For a benchmark this looks up --out, which refuseStrays has already refused, so nothing is
    // found and r.out stays unset. Video and sheet always find theirs, since that very option
    // chose the mode.
    const cli::Given* out = line.last(r.mode == CaptureMode::video ? "video" : r.mode == CaptureMode::sheet ? "sheet" : "out");
    if (!out && (r.mode == CaptureMode::stills || r.mode == CaptureMode::sequence))
        throw UsageError(r.mode == CaptureMode::stills ? "--at and --beat need --out PATH" : "a sequence needs --out DIR");
    if (out && out->value.empty())
        throw UsageError(cli::spelling(*out->option) + " needs a path");
    // Only a video treats "-" as standard output; for any other mode it becomes a file or folder
    // of that name in the current directory.
    if (out)
        r.out = out->value == "-" && r.mode == CaptureMode::video ? "-" : absolutePath(out->value);
    for (auto [option, path] : {std::pair{"frame-times", &r.frameTimesOut}, std::pair{"plot", &r.plotOut}}) {
        const cli::Given* g = line.last(option);
        if (g && g->value.empty())
            throw UsageError(cli::spelling(*g->option) + " needs a path");
        if (g)
            *path = absolutePath(g->value);
    }
    // Without the first test, leaving out both options would look like a clash, as two empty paths
    // are equal.
    if (!r.frameTimesOut.empty() && r.frameTimesOut == r.plotOut)
        throw UsageError("--frame-times and --plot need two different files");
}

// Captures never adapt: they draw at the scale given, so the same time gives the same
// frame; only the benchmark follows its own frame times.
void readScale(const cli::Given& g, CaptureRequest& r)
{
    // Relies on capture having set scaled, width, height and mode before the call.
    if (!r.renderer.scaled)
        throw UsageError("--scale is for --hd, the frame drawn for the window's size");
    ScaleRequest request;
    if (!parseScaleRequest(g.value, request))
        throw UsageError("--scale takes auto or a number from 1 to " + std::to_string(int(maxScale)) +
                         " such as 1.5, not '" + g.value + "'");
    if (request.automatic) {
        if (r.mode != CaptureMode::benchmark)
            throw UsageError("--scale auto is only for --benchmark: captures draw at the scale they are given");
        // The fixed scale is left alone here, as the benchmark's controller picks the scale from
        // frame to frame.
        r.adaptScale = true;
        return;
    }
    const double k = frameScale(r.renderer.width, r.renderer.height);
    // The small margin forgives rounding when K equals the window's own scale. A 1280x960 window
    // has min(2, 3.53) = 2, so --scale 2 passes and --scale 2.5 is refused.
    if (request.fixed > k + 1e-6) {
        char own[32];
        std::snprintf(own, sizeof own, "%.4g", k);
        throw UsageError("--scale " + g.value + " is above the " + std::to_string(r.renderer.width) + "x" +
                         std::to_string(r.renderer.height) + " window's own scale, min(W/640, H/272) = " + own);
    }
    r.renderer.scale = request.fixed;
}

// Reads the whole request before running it. The order matters: the mode comes before everything
// that checks against it, and --size and --hd come before --scale, which is measured against both.
int capture(const cli::ParsedLine& line)
{
    line.noOperandsAfter(0);
    CaptureRequest r;
    r.mode = chosenMode(line);
    if (r.mode == CaptureMode::none)
        throw UsageError("no mode given: --at, --beat, --from/--to, --video, --sheet or --benchmark");
    refuseStrays(line, r.mode);
    readTimes(line, r);
    if (const cli::Given* g = line.last("data"))
        r.renderer.dataDir = g->value;
    if (const cli::Given* g = line.last("size"))
        parseSize(*g, &r.renderer.width, &r.renderer.height);
    if (const cli::Given* g = line.last("fps"); g && !parseFrameRate(g->value, &r.rate))
        throw UsageError("--fps wants a positive rate such as 50, 60000/1001 or 29.97, not '" + g->value + "'");
    // The lower bound also keeps the contact sheet's loop finite, because that loop advances by
    // this step until the show ends.
    if (const cli::Given* g = line.last("every"))
        r.everyBeats = cli::decimalValue(*g, 0.25, 1e6, "a number of beats, at least 0.25");
    r.renderer.onDisplay = line.has("display");
    r.renderer.literal = line.has("literal");
    r.renderer.scaled = line.has("hd");
    // Set from the mode alone, so no option turns it on for the other captures.
    r.renderer.prepared = r.mode == CaptureMode::benchmark;
    if (const cli::Given* g = line.last("scale"))
        readScale(*g, r);
    r.overwrite = line.has("force");
    // Zero is not accepted, as renderRange reads a jobs value of zero as "not given" and then uses
    // the default number.
    if (const cli::Given* g = line.last("jobs"))
        r.jobs = int(cli::wholeValue(*g, 1, 256, "a number of processes from 1 to 256"));
    readOutput(line, r);
    // The renderer's own dataDir stays as typed; rendererOptions swaps in this absolute path when
    // the run starts.
    r.dataDirAbsolute = absolutePath(r.renderer.dataDir);
    return runCapture(r);
}

} // namespace

int captureCommand(int argc, char** argv)
{
    return cli::runCommand(spec, capture, argc, argv);
}
