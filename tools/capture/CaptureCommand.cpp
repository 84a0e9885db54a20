// trox-tool capture: stills, frame sequences, video, a contact sheet and the frame
// benchmark, all drawn by the show's own code at times the tool sets.
#include "tools/Commands.h"
#include "tools/capture/CaptureModes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const char usageText[] =
    "usage: trox-tool capture [--data DIR] [--size WxH] [--display] [--literal] MODE\n"
    "modes:\n"
    "  --at MS [--at MS...] | --beat B [--beat B...]  --out PATH\n"
    "        one PNG per show time (PATH is the file for one time, a folder for several)\n"
    "  --from MS --to MS [--fps N] --out DIR     a numbered PNG sequence\n"
    "  --video FILE.mp4 [--from MS] [--to MS] [--fps N]\n"
    "        H.264 video with the soundtrack (the whole show by default)\n"
    "  --sheet FILE.png [--every BEATS]           a contact sheet of the show\n"
    "  --benchmark [--fps N]                      render the whole show, print frame times\n"
    "--literal draws every scheduled call on its own, the slower reference picture.\n"
    "--fps takes 60, 60000/1001 or 29.97 (default 60). Times are show milliseconds;\n"
    "the music starts at 400 and the show ends at beat 606 (202334 ms).\n";

bool parseInt(const char* text, int* value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno || v < -2000000000L || v > 2000000000L)
        return false;
    *value = int(v);
    return true;
}

bool parseFloat(const char* text, double* value)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!*text || *end)
        return false;
    *value = v;
    return true;
}

bool parseSize(const char* text, int* w, int* h)
{
    return std::sscanf(text, "%dx%d", w, h) == 2 && *w >= 64 && *h >= 64 && *w <= 8192 && *h <= 8192;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "trox-tool capture: %s\n", message.c_str());
    return 1;
}

std::string absolutePath(const char* p)
{
    return std::filesystem::absolute(p).string();
}

} // namespace

int captureCommand(int argc, char** argv)
{
    CaptureRequest r;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needs = [&](const char* what) {
            if (!value)
                std::fprintf(stderr, "trox-tool capture: %s needs %s\n", a.c_str(), what);
            return value != nullptr;
        };
        int n = 0;
        double d = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        } else if (a == "--display") {
            r.renderer.onDisplay = true;
            continue;
        } else if (a == "--literal") {
            r.renderer.literal = true;
            continue;
        } else if (a == "--benchmark") {
            r.mode = CaptureMode::benchmark;
            continue;
        }
        if (!needs("a value"))
            return 2;
        ++i;
        if (a == "--data")
            r.renderer.dataDir = value;
        else if (a == "--size") {
            if (!parseSize(value, &r.renderer.width, &r.renderer.height))
                return fail("--size wants WxH, e.g. 1280x960");
        } else if (a == "--at") {
            if (!parseInt(value, &n))
                return fail(std::string("not a time in ms: ") + value);
            r.times.push_back(n);
        } else if (a == "--beat") {
            if (!parseFloat(value, &d))
                return fail(std::string("not a beat: ") + value);
            r.times.push_back(msForBeat(d));
        } else if (a == "--out")
            r.out = absolutePath(value);
        else if (a == "--from" || a == "--to") {
            if (!parseInt(value, &n))
                return fail(std::string("not a time in ms: ") + value);
            (a == "--from" ? r.from : r.to) = n;
        } else if (a == "--fps") {
            if (!parseFrameRate(value, &r.rate))
                return fail(std::string("not a frame rate: ") + value);
        } else if (a == "--video") {
            r.mode = CaptureMode::video;
            r.out = absolutePath(value);
        } else if (a == "--sheet") {
            r.mode = CaptureMode::sheet;
            r.out = absolutePath(value);
        } else if (a == "--every") {
            if (!parseFloat(value, &r.everyBeats) || r.everyBeats < 0.25)
                return fail("--every wants a number of beats, at least 0.25");
        } else {
            std::fprintf(stderr, "trox-tool capture: unknown option %s\n%s", a.c_str(), usageText);
            return 2;
        }
    }
    if (r.mode == CaptureMode::none) {
        if (!r.times.empty())
            r.mode = CaptureMode::stills;
        else if (r.from && r.to)
            r.mode = CaptureMode::sequence;
    }
    if (r.mode == CaptureMode::none) {
        std::fputs(usageText, stderr);
        return 2;
    }
    r.dataDirAbsolute = absolutePath(r.renderer.dataDir.c_str());
    return runCapture(r);
}
