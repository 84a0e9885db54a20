// The capture runs: each renders through ShowRenderer and writes its result.
#include "tools/capture/CaptureModes.h"

#include "beat/Beat.h"
#include "tools/capture/ContactSheet.h"
#include "tools/capture/FrameBenchmark.h"
#include "tools/capture/PngFile.h"
#include "tools/capture/Progress.h"
#include "tools/capture/VideoPipe.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "trox-tool capture: %s\n", message.c_str());
    return 1;
}

std::string numbered(const std::string& dir, int64_t index, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%06lld%s", static_cast<long long>(index), suffix);
    return dir + name;
}

bool makeFolder(const std::string& dir, std::string* error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot make the folder " + dir;
        return false;
    }
    return true;
}

int stills(ShowRenderer& show, const CaptureRequest& r)
{
    if (r.out.empty())
        return fail("--at and --beat need --out");
    std::string error;
    bool one = r.times.size() == 1 && !fs::is_directory(r.out);
    if (!one && !makeFolder(r.out, &error))
        return fail(error);
    for (size_t i = 0; i < r.times.size(); ++i) {
        show.renderSettled(r.times[i], r.rate);
        std::string path = one ? r.out : numbered(r.out, r.times[i], "ms.png");
        if (!writePng(path, show.width(), show.height(), show.frame().data(), &error))
            return fail(error);
        std::fprintf(stderr, "capture: %s\n", path.c_str());
    }
    return 0;
}

int sequence(ShowRenderer& show, const CaptureRequest& r)
{
    if (r.out.empty())
        return fail("--from/--to need --out DIR");
    std::string error;
    if (!makeFolder(r.out, &error))
        return fail(error);
    int64_t count = frameCount(*r.from, *r.to, r.rate);
    Progress progress("frames", count);
    for (int64_t k = 0; k < count; ++k) {
        int ms = frameTime(*r.from, r.rate, k);
        k == 0 ? show.renderSettled(ms, r.rate) : show.render(ms);
        if (!writePng(numbered(r.out, k, ".png"), show.width(), show.height(), show.frame().data(), &error))
            return fail(error);
        progress.step(k + 1);
    }
    progress.done();
    return 0;
}

int video(ShowRenderer& show, const CaptureRequest& r)
{
    VideoSettings s;
    s.outputPath = r.out;
    s.musicPath = show.musicPath();
    if (!fs::exists(s.musicPath))
        return fail("no soundtrack (data/5.mp3) in the data directory");
    s.width = show.width();
    s.height = show.height();
    s.rate = r.rate;
    s.firstFrameMs = r.from.value_or(showFirstMs);
    int to = r.to.value_or(showEndMs);
    s.durationMs = to - s.firstFrameMs;
    if (s.durationMs <= 0)
        return fail("--to must come after --from");
    std::string error;
    VideoPipe pipe;
    if (!pipe.open(s, &error))
        return fail(error);
    int64_t count = frameCount(s.firstFrameMs, to, r.rate);
    Progress progress("video frames", count);
    for (int64_t k = 0; k < count; ++k) {
        int ms = frameTime(s.firstFrameMs, r.rate, k);
        k == 0 ? show.renderSettled(ms, r.rate) : show.render(ms);
        if (!pipe.write(show.frame().data(), &error))
            return fail(error);
        progress.step(k + 1);
    }
    progress.done();
    if (!pipe.close(&error))
        return fail(error);
    std::fprintf(stderr, "capture: %s\n", r.out.c_str());
    return 0;
}

int sheet(ShowRenderer& show, const CaptureRequest& r)
{
    std::vector<double> beats;
    for (double b = 0; msAtBeat(b) < showEndMs; b += r.everyBeats)
        beats.push_back(b);
    // Thumbnails of the letterbox band, where the show draws; the bars stay black.
    const int bandTop = 104, bandHeight = show.height() - 208;
    const int thumbWidth = 160, thumbHeight = std::max(1, 160 * bandHeight / show.width());
    ContactSheet sheet(thumbWidth, thumbHeight, 10, int(beats.size()));
    Progress progress("thumbnails", int64_t(beats.size()));
    for (size_t i = 0; i < beats.size(); ++i) {
        show.renderSettled(msAtBeat(beats[i]), r.rate);
        const uint8_t* band = show.frame().data() + size_t(bandTop) * size_t(show.width()) * 4;
        char label[32];
        std::snprintf(label, sizeof label, "b %g", beats[i]);
        sheet.add(band, show.width(), bandHeight, label);
        progress.step(int64_t(i + 1));
    }
    progress.done();
    std::string error;
    if (!writePng(r.out, sheet.width(), sheet.height(), sheet.pixels().data(), &error))
        return fail(error);
    std::fprintf(stderr, "capture: %s\n", r.out.c_str());
    return 0;
}

} // namespace

int runCapture(const CaptureRequest& r)
{
    if ((r.mode == CaptureMode::sequence) && (!r.from || !r.to || *r.to <= *r.from))
        return fail("a sequence needs --from MS --to MS with --to after --from");
    ShowRenderer show;
    std::string error;
    RendererOptions options = r.renderer;
    options.dataDir = r.dataDirAbsolute;
    if (!show.start(options, &error))
        return fail(error);
    switch (r.mode) {
    case CaptureMode::stills: return stills(show, r);
    case CaptureMode::sequence: return sequence(show, r);
    case CaptureMode::video: return video(show, r);
    case CaptureMode::sheet: return sheet(show, r);
    case CaptureMode::benchmark: return runFrameBenchmark(show, r);
    case CaptureMode::none: break;
    }
    return 2;
}
