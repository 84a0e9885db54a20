// The capture runs: each renders through ShowRenderer and writes its result.
#include "tools/capture/CaptureModes.h"

#include "beat/Beat.h"
#include "output/Interrupts.h"
#include "output/StagedOutput.h"
#include "tools/capture/ContactSheet.h"
#include "tools/capture/FrameBenchmark.h"
#include "image/PngFile.h"
#include "tools/capture/Progress.h"
#include "tools/capture/RenderWorkers.h"
#include "tools/capture/VideoPipe.h"
#include "tools/cli/Failure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using output::InterruptNote;

namespace {

// Carries out one capture request from output check to finished file. runCapture refuses outputs
// that are in the way, then runs the mode's function inside an interrupt note. Stills, the sheet
// and the benchmark draw with a renderer in this process, while sequences and videos take their
// frames through renderRange, which feeds a FrameConsumer from here or from worker processes.
// PNGs, frame folders and video files are staged and appear only on commit, after a last look for
// an interrupt.
constexpr const char* command = "trox-tool capture";

int fail(const std::string& message)
{
    return cli::fail(command, message);
}

// Makes the folder and its parents as needed; one that already exists counts as success.
bool makeFolder(const std::string& dir, std::string* error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The call's return value is no use here, since it is false for a folder that was already
    // there; the error code and the directory test decide instead.
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot make the folder " + dir;
        return false;
    }
    return true;
}

// A single time still goes inside --out when that names an existing folder; otherwise --out is the
// file itself.
bool oneStill(const CaptureRequest& r)
{
    return r.times.size() == 1 && !fs::is_directory(r.out);
}

// Used both for the check beforehand and for the writing, so the two agree on the name. With
// several stills, time 12000 becomes 012000ms.png in the folder.
std::string stillPath(const CaptureRequest& r, size_t i)
{
    return oneStill(r) ? r.out : framePath(r.out, r.times[i], "ms.png");
}

bool isFrameName(const std::string& name)
{
    // Six digits and ".png", as in 000123.png. The length test comes first because compare and the
    // digit range both need those ten characters.
    return name.size() == 10 && name.compare(6, 4, ".png") == 0 &&
           std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
}

// A sequence's folder appears whole, so one that is there goes as a whole: without -y
// only an empty one, with it one that holds nothing but frames.
bool sequenceFolderFree(const CaptureRequest& r)
{
    std::error_code ec;
    // Does not follow a symbolic link, so a link at this path is refused as not being a folder,
    // even when it points to one.
    const fs::file_status status = fs::symlink_status(r.out, ec);
    if (!fs::exists(status))
        return true;
    if (!fs::is_directory(status)) {
        fail(r.out + " exists and is not a folder; choose a new or empty folder for the frames");
        return false;
    }
    // An empty folder never enters the loop. Without -y the first entry of any kind ends the
    // check; with it, each entry must be a regular file with a frame's name.
    for (const fs::directory_entry& e : fs::directory_iterator(r.out, ec)) {
        if (!r.overwrite) {
            fail(r.out + " already holds files; give -y to replace its frames, or choose a new or empty folder");
            return false;
        }
        if (!e.is_regular_file() || !isFrameName(e.path().filename().string())) {
            fail(r.out + " holds " + e.path().filename().string() +
                 ", which is not a frame; choose a new or empty folder for the frames");
            return false;
        }
    }
    // A folder that cannot be opened gives an empty loop, which would pass for an empty folder
    // without this test.
    if (ec) {
        fail("cannot read " + r.out + ": " + ec.message());
        return false;
    }
    return true;
}

output::Existing existing(const CaptureRequest& r)
{
    return r.overwrite ? output::Existing::replace : output::Existing::keep;
}

// Every file the run would write, checked before the show starts.
bool outputsFree(const CaptureRequest& r)
{
    // Each mode lists the paths it will write, so a refusal costs no rendering time.
    auto free = [&](const std::string& path) { return cli::mayWrite(command, path, r.overwrite, "-y"); };
    switch (r.mode) {
    case CaptureMode::stills:
        for (size_t i = 0; i < r.times.size(); ++i)
            if (!free(stillPath(r, i)))
                return false;
        return true;
    case CaptureMode::sequence: return sequenceFolderFree(r);
    case CaptureMode::video:
        if (r.out == "-" && isatty(STDOUT_FILENO)) {
            fail("standard output is a terminal; send the video to a pipe or a file");
            return false;
        }
        return r.out == "-" || free(r.out);
    case CaptureMode::sheet: return free(r.out);
    case CaptureMode::benchmark:
        // An empty path means that file was not asked for.
        return (r.frameTimesOut.empty() || free(r.frameTimesOut)) && (r.plotOut.empty() || free(r.plotOut));
    default: return true;
    }
}

RendererOptions rendererOptions(const CaptureRequest& r)
{
    RendererOptions options = r.renderer;
    options.dataDir = r.dataDirAbsolute;
    return options;
}


// Stills finished before an interrupt stay: each is whole.
int stills(ShowRenderer& show, const CaptureRequest& r)
{
    std::string error;
    if (!oneStill(r) && !makeFolder(r.out, &error))
        return fail(error);
    for (size_t i = 0; i < r.times.size() && !InterruptNote::arrived(); ++i) {
        // Each still is settled afresh, since the times may be far apart or out of order.
        show.renderSettled(r.times[i], r.rate);
        std::string path = stillPath(r, i);
        if (!writeWholePng(path, r.overwrite, show.width(), show.height(), show.frame().data(), &error))
            return fail(error);
        std::fprintf(stderr, "capture: %s\n", path.c_str());
    }
    return InterruptNote::arrived() ? fail("interrupted; the stills not yet written were left out") : 0;
}

// Frames [0, count) of the range from `from`, in order: rendered here for one job,
// else by that many renderer processes.
bool renderRange(const CaptureRequest& r, int from, int64_t count, const std::string& pngFolder,
                 const FrameConsumer& consumer, std::string* error)
{
    const RendererOptions options = rendererOptions(r);
    // Zero stands for no --jobs on the command line.
    const int jobs = r.jobs ? r.jobs : defaultJobs();
    if (jobs > 1)
        return renderInWorkers(WorkerJob{options, from, r.rate, count, jobs, pngFolder}, consumer, error);
    ShowRenderer show;
    // ready runs once and before any frame, because consumers take the picture size and the music
    // path from it.
    if (!show.start(options, error) || !consumer.ready({show.width(), show.height(), show.musicPath()}, error))
        return false;
    for (int64_t k = 0; k < count; ++k) {
        int ms = frameTime(from, r.rate, k);
        // Only the first frame is settled; each later one follows directly on the frame before it,
        // so the loop has to run in order from zero.
        k == 0 ? show.renderSettled(ms, r.rate) : show.render(ms);
        if (!consumer.frame(k, show.frame().data(), error))
            return false;
    }
    return true;
}

int sequence(const CaptureRequest& r)
{
    int64_t count = frameCount(*r.from, *r.to, r.rate);
    std::string error;
    // The folders above it are made as needed; the sequence's own appears whole.
    fs::path named(r.out);
    // A trailing slash leaves the last name empty: "/a/b/" first becomes "/a/b", then "/a".
    // Without that step the sequence's own folder would be created here, ahead of its commit.
    const fs::path above = (named.has_filename() ? named : named.parent_path()).parent_path();
    output::StagedFolder folder;
    if ((!above.empty() && !makeFolder(above.string(), &error)) || !folder.open(r.out, existing(r), &error))
        return fail(error);
    Progress progress("frames", count);
    // Filled in by ready and read by frame through the captured references.
    int width = 0, height = 0;
    FrameConsumer frames;
    frames.ready = [&](const RendererReport& report, std::string*) {
        width = report.width;
        height = report.height;
        return true;
    };
    frames.frame = [&](int64_t k, const uint8_t* rgba, std::string* e) {
        // Null pixels mean there is nothing to write here, and the frame only counts towards
        // progress. That is why the folder's path also goes to renderRange.
        if (rgba && !writeFramePng(folder.path(), k, width, height, rgba, e))
            return false;
        progress.step(k + 1);
        return true;
    };
    if (!renderRange(r, *r.from, count, folder.path(), frames, &error))
        return fail(error);
    progress.done();
    // The interrupt is tested first, so an interrupted run never reaches commit.
    if (InterruptNote::arrived() || !folder.commit(&error))
        return fail(InterruptNote::arrived() ? "interrupted; nothing was written" : error);
    return 0;
}

int video(const CaptureRequest& r)
{
    VideoSettings s;
    s.rate = r.rate;
    // An end that was not given becomes the show's own.
    s.firstFrameMs = r.from.value_or(showFirstMs);
    int to = r.to.value_or(showEndMs);
    s.durationMs = to - s.firstFrameMs;
    // Needed although the command line was checked, since a lone --from may lie past the show's
    // end.
    if (s.durationMs <= 0)
        return fail("--to must come after --from");
    std::string error;
    // A file appears whole or not at all; standard output is a stream as it comes.
    output::StagedFile file;
    if (r.out == "-") {
        s.outputPath = "-";
    } else {
        if (!file.open(r.out, existing(r), &error))
            return fail(error);
        // The pipe writes to the staged path, and the name the user gave appears only on commit.
        s.outputPath = file.path();
    }
    VideoPipe pipe;
    int64_t count = frameCount(s.firstFrameMs, to, r.rate);
    Progress progress("video frames", count);
    FrameConsumer frames;
    // The pipe can be opened only now, as the settings need the frame size and soundtrack the
    // renderer reports.
    frames.ready = [&](const RendererReport& report, std::string* e) {
        s.musicPath = report.musicPath;
        s.width = report.width;
        s.height = report.height;
        if (!fs::exists(s.musicPath)) {
            *e = "no soundtrack (data/5.mp3) in the data directory";
            return false;
        }
        return pipe.open(s, e);
    };
    frames.frame = [&](int64_t k, const uint8_t* rgba, std::string* e) {
        if (!pipe.write(rgba, e))
            return false;
        progress.step(k + 1);
        return true;
    };
    if (!renderRange(r, s.firstFrameMs, count, "", frames, &error)) {
        // This may run on a pipe that was never opened, for instance when the renderer fails to
        // start, so abort must accept that.
        pipe.abort();
        return fail(error);
    }
    progress.done();
    // Closing comes before commit, so a failure to finish the video stops the file from appearing.
    if (!pipe.close(&error))
        return fail(error);
    if (InterruptNote::arrived())
        return fail(r.out == "-" ? "interrupted; the stream was cut short" : "interrupted; nothing was written");
    if (r.out != "-" && !file.commit(&error))
        return fail(error);
    std::fprintf(stderr, "capture: %s\n", r.out == "-" ? "video written to standard output" : r.out.c_str());
    return 0;
}

int sheet(ShowRenderer& show, const CaptureRequest& r)
{
    std::vector<double> beats;
    // The end is tested in milliseconds and is not included. In a show of 606 beats, a step of 4
    // gives beats 0 to 604, 152 thumbnails.
    for (double b = 0; msAtBeat(b) < showEndMs; b += r.everyBeats)
        beats.push_back(b);
    // Thumbnails of the letterbox band, where the show draws; the bars stay black.
    const int bandBottom = show.bandBottom(), bandHeight = show.bandHeight();
    // Keeps the band's proportions: 640 by 272 becomes 160 by 68. The division rounds down, so a
    // very flat band is held to one row.
    const int thumbWidth = 160, thumbHeight = std::max(1, 160 * bandHeight / show.width());
    ContactSheet sheet(thumbWidth, thumbHeight, 10, int(beats.size()));
    Progress progress("thumbnails", int64_t(beats.size()));
    for (size_t i = 0; i < beats.size() && !InterruptNote::arrived(); ++i) {
        show.renderSettled(msAtBeat(beats[i]), r.rate);
        // Skips the rows under the band, at four bytes a pixel; this works because the picture is
        // stored from the bottom row up.
        const uint8_t* band = show.frame().data() + size_t(bandBottom) * size_t(show.width()) * 4;
        char label[32];
        std::snprintf(label, sizeof label, "b %g", beats[i]);
        sheet.add(band, show.width(), bandHeight, label);
        progress.step(int64_t(i + 1));
    }
    progress.done();
    std::string error;
    // A sheet cut short is dropped, not saved with thumbnails missing.
    if (InterruptNote::arrived())
        return fail("interrupted; nothing was written");
    if (!writeWholePng(r.out, r.overwrite, sheet.width(), sheet.height(), sheet.pixels().data(), &error))
        return fail(error);
    std::fprintf(stderr, "capture: %s\n", r.out.c_str());
    return 0;
}

// Runs that write files note an interrupt, leave their output whole or absent, and
// then end by the same signal.
int guarded(const CaptureRequest& r, int (*run)(const CaptureRequest&))
{
    InterruptNote interrupts;
    const int status = run(r);
    // Comes after run has returned, so its renderer and staged files are already destroyed when
    // the signal ends the process.
    interrupts.raiseAgain();
    return status;
}

int withRenderer(const CaptureRequest& r, int (*run)(ShowRenderer&, const CaptureRequest&))
{
    ShowRenderer show;
    std::string error;
    // The renderer lives only for this call and is started once for the whole run.
    return show.start(rendererOptions(r), &error) ? run(show, r) : fail(error);
}

} // namespace

// One a file it replaces stays until then; one an interrupt came during is left out.
bool writeWholePng(const std::string& path, bool overwrite, int width, int height, const uint8_t* rgbaBottomUp,
                   std::string* error)
{
    output::StagedFile file;
    if (!file.open(path, overwrite ? output::Existing::replace : output::Existing::keep, error))
        return false;
    // writePng's error has to begin with the path it was given: that many characters are cut off
    // and the user's path put in place of the staged one.
    if (!writePng(file.path(), width, height, rgbaBottomUp, error)) {
        *error = "cannot write " + path + error->substr(file.path().size());
        return false;
    }
    if (InterruptNote::arrived()) {
        *error = "interrupted; " + path + " was left as it was";
        return false;
    }
    return file.commit(error);
}

std::string framePath(const std::string& dir, int64_t index, const char* suffix)
{
    char name[64];
    // Pads to six characters and never shortens a longer number: index 42 with ".png" gives
    // /000042.png, and a still at -5 ms gives /-00005ms.png.
    std::snprintf(name, sizeof name, "/%06lld%s", static_cast<long long>(index), suffix);
    return dir + name;
}

// Writes straight into the staged folder with no staging of its own, as the folder's commit brings
// all the frames out together.
bool writeFramePng(const std::string& stagedFolder, int64_t k, int width, int height, const uint8_t* rgbaBottomUp,
                   std::string* error)
{
    const std::string path = framePath(stagedFolder, k, ".png");
    if (writePng(path, width, height, rgbaBottomUp, error))
        return true;
    *error = "cannot write frame " + path.substr(stagedFolder.size() + 1) + error->substr(path.size());
    return false;
}

int runCapture(const CaptureRequest& r)
{
    // The check has already printed its reason.
    if (!outputsFree(r))
        return 1;
    // sequence dereferences both ends without testing them, so the rule is kept here for any
    // caller.
    if ((r.mode == CaptureMode::sequence) && (!r.from || !r.to || *r.to <= *r.from))
        return fail("a sequence needs --from MS --to MS with --to after --from");
    switch (r.mode) {
    // The lambda captures nothing, which lets it pass as the plain function pointer guarded takes.
    case CaptureMode::stills: return guarded(r, [](const CaptureRequest& q) { return withRenderer(q, stills); });
    case CaptureMode::sequence: return guarded(r, sequence);
    case CaptureMode::video: return guarded(r, video);
    case CaptureMode::sheet: return guarded(r, [](const CaptureRequest& q) { return withRenderer(q, sheet); });
    case CaptureMode::benchmark:
        return guarded(r, [](const CaptureRequest& q) { return withRenderer(q, runFrameBenchmark); });
    default: return 2;
    }
}
