// trox-tool capture end to end, headless, on the default data set.
#include "image/PngFile.h"

#include "tests/support/GlDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string tool = std::string(TROX_BINARY_DIR) + "/tools/trox-tool";
const std::string dataDir = std::string(TROX_BINARY_DIR) + "/show";

// Runs a program to its end; its exit status and standard output.
int run(std::vector<std::string> args, std::string* out = nullptr)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = launch(std::move(args), {fds[1], -1});
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fds[0]);
    const int status = waitStatus(pid);
    if (out)
        *out = text;
    return exitCode(status);
}

std::vector<std::string> capture(std::vector<std::string> args)
{
    args.insert(args.begin(), {tool, "capture", "--data", dataDir});
    return args;
}

std::string text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below the folder, hidden ones included, by name.
std::map<std::string, std::string> filesIn(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                files[fs::relative(e.path(), dir).string()] = text(e.path());
    return files;
}

class CaptureTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(dataDir + "/blow.job"))
            GTEST_SKIP() << "no default data set in " << dataDir;
        scratch.emplace("trox-capture");
        out = scratch->path;
    }

    static std::string image(const fs::path& png, int* w, int* h)
    {
        std::string rgba, error;
        EXPECT_TRUE(readPng(png.string(), w, h, &rgba, &error)) << error;
        return rgba;
    }

    std::optional<TempDir> scratch;
    fs::path out;
};

bool rowsBlack(const std::string& rgba, int w, int fromRow, int toRow)
{
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                if (rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] != 0)
                    return false;
    return true;
}

} // namespace

TEST_F(CaptureTool, StillsOfOneTimeAreIdenticalAndLetterboxed)
{
    // Beat 33 is inside a held block, so the still depends on the frames before it.
    for (const char* name : {"a.png", "b.png"})
        ASSERT_EQ(run(capture({"--beat", "33", "--out", (out / name).string()})), 0);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::string a = image(out / "a.png", &w, &h), b = image(out / "b.png", &w2, &h2);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(rowsBlack(a, w, 0, 104));
    EXPECT_TRUE(rowsBlack(a, w, 376, 480));
    EXPECT_FALSE(rowsBlack(a, w, 104, 376));
}

TEST_F(CaptureTool, ARangeGivesItsFramesAllLetterboxed)
{
    // 60 fps over [100000, 100100): frames at 100000, 100016, ..., 100083.
    ASSERT_EQ(run(capture({"--from", "100000", "--to", "100100", "--fps", "60", "--out", out.string()})), 0);
    std::vector<fs::path> frames;
    for (const auto& e : fs::directory_iterator(out))
        frames.push_back(e.path());
    ASSERT_EQ(frames.size(), 6u);
    for (const fs::path& f : frames) {
        int w = 0, h = 0;
        std::string rgba = image(f, &w, &h);
        EXPECT_TRUE(rowsBlack(rgba, w, 0, 104)) << f;
        EXPECT_TRUE(rowsBlack(rgba, w, 376, 480)) << f;
    }
}

TEST_F(CaptureTool, AShortVideoHasPictureAndSoundOfItsLength)
{
    fs::path video = out / "clip.mp4";
    ASSERT_EQ(run(capture({"--video", video.string(), "--from", "0", "--to", "1500", "--fps", "30"})), 0);
    std::string probe;
    ASSERT_EQ(run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,duration", "-of", "csv=p=0",
                   video.string()},
                  &probe),
              0);
    EXPECT_NE(probe.find("h264,video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("aac,audio"), std::string::npos) << probe;
    // Each stream lasts the 1.5 s asked for, within a frame or an audio packet.
    std::istringstream lines(probe);
    for (std::string line; std::getline(lines, line);) {
        double seconds = std::stod(line.substr(line.rfind(',') + 1));
        EXPECT_NEAR(seconds, 1.5, 0.05) << line;
    }
}

TEST_F(CaptureTool, TheSheetHasOneLabelledThumbnailPerStep)
{
    fs::path sheet = out / "sheet.png";
    // Beats 0, 150, 300, 450 and 600: five thumbnails in one row.
    ASSERT_EQ(run(capture({"--sheet", sheet.string(), "--every", "150"})), 0);
    int w = 0, h = 0;
    std::string rgba = image(sheet, &w, &h);
    const int cellWidth = 160 + 8;
    ASSERT_EQ(w, 5 * cellWidth);
    const int thumbHeight = 160 * 272 / 640;
    for (int cell = 0; cell < 5; ++cell) {
        int lit = 0;
        for (int y = 4 + thumbHeight + 2; y < 4 + thumbHeight + 9; ++y)
            for (int x = cell * cellWidth + 4; x < cell * cellWidth + 60; ++x)
                lit += uint8_t(rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]) > 200;
        EXPECT_GT(lit, 10) << "label of thumbnail " << cell;
    }
}

TEST_F(CaptureTool, AVideoOnStandardOutputIsAStream)
{
    // ffprobe reads the pipe as it comes, so a format that needs seeking would fail here.
    std::string command = "'" + tool + "' capture --data '" + dataDir +
                          "' --video - --from 1000 --to 1500 --fps 30 2>/dev/null | ffprobe -v error -show_entries "
                          "stream=codec_type,codec_name -of csv=p=0 -";
    std::string probe;
    ASSERT_EQ(run({"sh", "-c", command}, &probe), 0);
    EXPECT_NE(probe.find("h264,video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("aac,audio"), std::string::npos) << probe;
}

TEST_F(CaptureTool, AnExistingOutputIsKeptUnlessForced)
{
    const std::string kept = "not a picture";
    fs::path file = out / "there";
    const std::vector<std::vector<std::string>> modes = {
        {"--at", "1000", "--out", file.string()},
        {"--from", "1000", "--to", "1100", "--out", out.string()},
        {"--sheet", file.string(), "--every", "300"},
        {"--video", file.string(), "--from", "0", "--to", "100"},
        {"--benchmark", "--from", "1000", "--to", "1100", "--frame-times", file.string()},
        {"--benchmark", "--from", "1000", "--to", "1100", "--plot", file.string()},
    };
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode[0]);
        fs::path existing = mode[0] == "--from" ? out / "000003.png" : file;
        std::ofstream(existing) << kept;
        EXPECT_EQ(run(capture(mode)), 1);
        std::ifstream in(existing);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
        fs::remove(existing);
    }
    std::ofstream(file) << kept;
    ASSERT_EQ(run(capture({"--at", "1000", "--out", file.string(), "-y"})), 0);
    int w = 0, h = 0;
    image(file, &w, &h);
    EXPECT_EQ(w, 640);

    // A sequence replaces its folder whole, so even -y keeps one that holds anything else.
    const fs::path frames = out / "frames";
    fs::create_directories(frames);
    std::ofstream(frames / "000000.png") << kept;
    std::ofstream(frames / "notes.txt") << kept;
    const auto before = filesIn(frames);
    EXPECT_EQ(run(capture({"--from", "1000", "--to", "1100", "--out", frames.string(), "-y"})), 1);
    EXPECT_TRUE(filesIn(frames) == before);
}

TEST_F(CaptureTool, BadRequestsFailClearly)
{
    EXPECT_EQ(run({tool, "capture", "--data", (out / "nothing").string(), "--at", "1000", "--out", (out / "x.png").string()}), 1);
    const std::string png = (out / "x.png").string();
    const std::vector<std::vector<std::string>> usage = {
        {"--fps", "0", "--benchmark"},
        {"--from", "500", "--to", "400", "--out", out.string()},
        {"--at", "1000", "--sheet", png},
        {"--video", png, "--benchmark"},
        {"--at", "1000", "--from", "0", "--out", png},
        {"--sheet", png, "--out", png},
        {"--at", "10ms", "--out", png},
        {"--size", "640x480x3", "--at", "1000", "--out", png},
        {"--size", "64x48", "--at", "1000", "--out", png},
        {"--size", "-640x480", "--at", "1000", "--out", png},
        {"--at", "1000"},
        {"--from", "1000", "--out", out.string()},
        {"--at", "1000", "--out", png, "--frame-times", (out / "t.csv").string()},
        {"--sheet", png, "--plot", (out / "p.png").string()},
        {"--benchmark", "--frame-times", ""},
        {"--benchmark", "--frame-times", png, "--plot", png},
        {},
    };
    for (const std::vector<std::string>& args : usage)
        EXPECT_EQ(run(capture(args)), 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(fs::exists(out / "x.png"));
}

namespace {

std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        out.push_back(cell);
    if (!line.empty() && line.back() == ',')
        out.emplace_back();
    return out;
}

} // namespace

TEST_F(CaptureTool, TheBenchmarkWritesEveryFramesTimesAndThePlot)
{
    const fs::path csv = out / "times.csv", png = out / "times.png";
    ASSERT_EQ(run(capture({"--benchmark", "--from", "90000", "--to", "92000", "--fps", "10", "--frame-times",
                           csv.string(), "--plot", png.string()})),
              0);
    std::istringstream lines(text(csv));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<std::string> header = cells(line);
    ASSERT_GE(header.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
              (std::vector<std::string>{"show_ms", "frame_ms", "cpu_ms"}));
    EXPECT_EQ(header.back(), "scale");
    for (size_t c = 3; c + 1 < header.size(); ++c)
        EXPECT_EQ(header[c].substr(header[c].size() - 3), "_ms") << header[c];
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line))
        rows.push_back(cells(line));
    ASSERT_EQ(rows.size(), 20u);
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(rows[k].size(), header.size());
        EXPECT_EQ(rows[k][0], std::to_string(90000 + 100 * k));
        EXPECT_GT(std::stod(rows[k][1]), 0.0);
        EXPECT_GE(std::stod(rows[k][2]), 0.0);
        EXPECT_EQ(rows[k].back(), "1");
        // Every tenth frame is drawn again with its layers timed; the others have none.
        double layers = 0;
        int empty = 0;
        for (size_t c = 3; c + 1 < header.size(); ++c) {
            empty += rows[k][c].empty();
            layers += rows[k][c].empty() ? 0.0 : std::stod(rows[k][c]);
        }
        if (k % 10 == 0)
            EXPECT_TRUE(empty == 0 && layers > 0.0);
        else
            EXPECT_EQ(empty, int(header.size()) - 4);
    }
    int w = 0, h = 0;
    image(png, &w, &h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 500);
}

namespace {

// Ranges whose chunk boundaries fall before, inside and after a held block, where a
// frame shows a copy made before the block began: beats 30 to 38, and beats 351 to 357,
// where the mirror tiles also write that copy on odd beats. At 29.97 fps no chunk of
// whole frames lasts whole milliseconds, so warming up on other times than the serial
// capture's would show.
const std::vector<std::string> heldRanges[] = {
    {"--from", "10333", "--to", "13000", "--fps", "29.97"},
    {"--from", "117334", "--to", "119334", "--fps", "29.97"},
};
// Long enough that the renderers are still at work when the test interferes.
const std::vector<std::string> longRange = {"--from", "20000", "--to", "120000", "--fps", "60"};

std::vector<pid_t> childrenOf(pid_t pid)
{
    const std::string where = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream in(where);
    std::vector<pid_t> out;
    for (pid_t child; in >> child;)
        out.push_back(child);
    return out;
}

bool gone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> withRange(std::vector<std::string> args, const std::vector<std::string>& range)
{
    args.insert(args.end(), range.begin(), range.end());
    return args;
}

// Starts a program, its standard error in the file `log`.
pid_t launchLogged(const std::vector<std::string>& args, const fs::path& log)
{
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = launch(args, {-1, fd});
    ::close(fd);
    return pid;
}

// A program started by a test, ended with all it started if the test leaves before
// waiting for it (a failed assertion), so nothing is left running.
class Started {
public:
    explicit Started(pid_t pid) : pid(pid) {}
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started()
    {
        if (waited)
            return;
        for (pid_t child : childrenOf(pid))
            ::kill(child, SIGKILL);
        ::kill(pid, SIGKILL);
        waitStatus(pid);
    }
    int wait()
    {
        waited = true;
        return waitStatus(pid);
    }
    const pid_t pid;

private:
    bool waited = false;
};

// Runs a program to its end, its standard error in the folder's "log".
int runLogged(const std::vector<std::string>& args, const fs::path& folder)
{
    return exitCode(waitStatus(launchLogged(args, folder / "log")));
}

} // namespace

TEST_F(CaptureTool, RenderersGiveTheSerialFramesToThePngWriterAndToTheVideo)
{
    // ffmpeg's stand-in keeps the raw frames it is fed.
    const fs::path bin = out / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nfor a; do last=$a; done\nexec cat > \"${last#file:}\"\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    const std::string path = "PATH=" + bin.string() + ":" + std::getenv("PATH");

    const size_t frameCounts[] = {80, 60}; // of 33.37 ms
    for (size_t i = 0; i < std::size(heldRanges); ++i) {
        const std::string range = "range-" + std::to_string(i);
        for (const char* jobs : {"1", "3"}) {
            const fs::path frames = out / range / (std::string("frames-") + jobs);
            ASSERT_EQ(runLogged(withRange(capture({"--jobs", jobs, "--out", frames.string()}), heldRanges[i]), out), 0)
                << text(out / "log");
            const fs::path raw = out / range / (std::string("raw-") + jobs);
            std::vector<std::string> video = withRange(capture({"--jobs", jobs, "--video", raw.string()}), heldRanges[i]);
            video.insert(video.begin(), {"env", path});
            ASSERT_EQ(runLogged(video, out), 0) << text(out / "log");
        }
        const auto serial = filesIn(out / range / "frames-1");
        ASSERT_EQ(serial.size(), frameCounts[i]) << range;
        EXPECT_TRUE(serial == filesIn(out / range / "frames-3")) << range;
        const std::string raw = text(out / range / "raw-1");
        EXPECT_EQ(raw.size(), frameCounts[i] * 640 * 480 * 4) << range;
        EXPECT_TRUE(raw == text(out / range / "raw-3")) << range;
    }
}

TEST_F(CaptureTool, AFailedRendererEndsTheCaptureAndLeavesNothing)
{
    // Renderers that cannot start: no data set where it is asked for.
    const std::string none = (out / "none").string(), seq = (out / "seq").string();
    EXPECT_EQ(runLogged({tool, "capture", "--data", none, "--jobs", "3", "--from", "0", "--to", "2000", "--out", seq}, out),
              1);
    EXPECT_FALSE(fs::exists(out / "seq"));
    // Modes that render no range take no --jobs; none is no count.
    EXPECT_EQ(run(capture({"--jobs", "2", "--at", "1000", "--out", (out / "x.png").string()})), 2);
    EXPECT_EQ(run(capture({"--jobs", "0", "--from", "0", "--to", "2000", "--out", seq})), 2);
    EXPECT_FALSE(fs::exists(out / "x.png") || fs::exists(out / "seq"));

    // A renderer that dies halfway, after frames were written.
    Started started(launchLogged(withRange(capture({"--jobs", "3", "--out", seq}), longRange), out / "log"));
    const pid_t pid = started.pid;
    // Six frames staged beside the log.
    ASSERT_TRUE(eventually([&] { return filesIn(out).size() >= 7; })) << text(out / "log");
    const std::vector<pid_t> renderers = childrenOf(pid);
    ASSERT_EQ(renderers.size(), 3u);
    ::kill(renderers[1], SIGKILL);
    EXPECT_EQ(exitCode(started.wait()), 1);
    EXPECT_NE(text(out / "log").find("renderer was killed by signal 9"), std::string::npos) << text(out / "log");
    EXPECT_FALSE(fs::exists(out / "seq"));
    EXPECT_EQ(hiddenEntries(out), std::vector<std::string>{});
    for (pid_t r : renderers)
        EXPECT_TRUE(gone(r)) << r;
}

TEST_F(CaptureTool, AnInterruptEndsTheRenderersAndLeavesNoVideo)
{
    const fs::path video = out / "show.mp4";
    Started started(
        launchLogged(withRange(capture({"--jobs", "3", "--video", video.string()}), longRange), out / "log"));
    const pid_t pid = started.pid;
    // Three renderers and, once they have started, ffmpeg.
    ASSERT_TRUE(eventually([&] { return childrenOf(pid).size() == 4; })) << text(out / "log");
    const std::vector<pid_t> children = childrenOf(pid);
    ::kill(pid, SIGINT);
    const int status = started.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    for (pid_t c : children)
        EXPECT_TRUE(gone(c)) << c;
    std::string left;
    for (const auto& [name, bytes] : filesIn(out))
        if (name != "log")
            left += name + " ";
    EXPECT_EQ(left, "");
}

// The 4096x4096 stills interrupted below take seconds to draw on llvmpipe's threads
// and minutes on a driver that draws on one.
const char* const bigStillSpeed = "threads, which draw a 4096x4096 still in seconds";

TEST_F(CaptureTool, AnInterruptLeavesEachStillWholeOrAsItWas)
{
    TROX_REQUIRE_LLVMPIPE(bigStillSpeed);
    const std::string kept = "not a picture";
    const fs::path stills = out / "stills";
    fs::create_directories(stills);
    const std::vector<std::string> times = {"1000", "2000", "3000"};
    std::vector<std::string> args = {"--size", "4096x4096", "-y", "--out", stills.string()};
    for (const std::string& t : times) {
        std::ofstream(stills / (std::string(6 - t.size(), '0') + t + "ms.png")) << kept;
        args.insert(args.end(), {"--at", t});
    }
    Started started(launchLogged(capture(args), out / "log"));
    // Pictures this large take a while to write: interrupt as soon as the first begins.
    auto writing = [&] {
        for (const auto& [name, bytes] : filesIn(stills))
            if (bytes != kept)
                return true;
        return false;
    };
    ASSERT_TRUE(eventually(writing)) << text(out / "log");
    ::kill(started.pid, SIGINT);
    const int status = started.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << text(out / "log");
    const std::map<std::string, std::string> left = filesIn(stills);
    EXPECT_EQ(left.size(), times.size());
    for (const auto& [name, bytes] : left) {
        SCOPED_TRACE(name);
        if (bytes == kept)
            continue;
        int w = 0, h = 0;
        image(stills / name, &w, &h);
        EXPECT_EQ(w, 4096);
    }
}

namespace {

// Bytes in the files under hidden names directly in the folder: outputs being staged.
uintmax_t stagedBytes(const fs::path& dir)
{
    uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.' && e.is_regular_file())
            bytes += e.file_size();
    return bytes;
}

struct OutputCase {
    const char* what;
    std::vector<std::string> interrupted, filled; // arguments, the output and -y included
    bool folder;                                  // the output is a sequence's folder
};

// Outputs of every kind, each over one that is there: a run cut short by an interrupt
// or by a full disk leaves the old one as it was and nothing else.
std::vector<OutputCase> outputCases(const fs::path& out)
{
    const std::string still = (out / "still.png").string(), sheet = (out / "sheet.png").string(),
                      clip = (out / "clip.mp4").string(), frames = (out / "frames").string();
    return {
        {"still", {"--size", "4096x4096", "--at", "20000", "--out", still, "-y"}, {"--at", "20000", "--out", still, "-y"}, false},
        {"sheet", {"--sheet", sheet, "--every", "1", "-y"}, {"--sheet", sheet, "--every", "150", "-y"}, false},
        {"video", withRange({"--video", clip, "-y"}, longRange), {"--video", clip, "--from", "20000", "--to", "21000", "-y"}, false},
        {"sequence", withRange({"--out", frames, "-y"}, longRange), {"--from", "20000", "--to", "20500", "--out", frames, "-y"}, true},
    };
}

void putPrevious(const fs::path& out, const OutputCase& c)
{
    if (c.folder) {
        fs::create_directories(out / "frames");
        std::ofstream(out / "frames" / "000000.png") << "previous frame 0";
        std::ofstream(out / "frames" / "000001.png") << "previous frame 1";
    } else {
        std::ofstream(c.filled[std::find(c.filled.begin(), c.filled.end(), "-y") - c.filled.begin() - 1]) << "previous";
    }
}

// Whether the run is under way far enough that its output is being written.
bool underWay(const fs::path& out, const OutputCase& c, size_t filesAtStart,
              const std::chrono::steady_clock::time_point& started)
{
    const std::string what = c.what;
    if (what == "still")
        return !hiddenEntries(out).empty();
    if (what == "video")
        return stagedBytes(out) > 0;
    if (what == "sequence")
        return filesIn(out).size() >= filesAtStart + 3; // three new frames staged
    // A sheet is written only at its end; a second into its thumbnails is part-way.
    return std::chrono::steady_clock::now() - started > std::chrono::seconds(1);
}

} // namespace

TEST_F(CaptureTool, AnInterruptedOrFailedOutputLeavesTheOldOneAsItWasAndNoTemporary)
{
    TROX_REQUIRE_LLVMPIPE(bigStillSpeed);
    for (const OutputCase& c : outputCases(out)) {
        SCOPED_TRACE(c.what);
        putPrevious(out, c);
        std::map<std::string, std::string> before = filesIn(out);
        before.erase("log");

        const auto started = std::chrono::steady_clock::now();
        Started child(launchLogged(capture(c.interrupted), out / "log"));
        const size_t filesAtStart = filesIn(out).size();
        ASSERT_TRUE(eventually([&] { return underWay(out, c, filesAtStart, started); })) << text(out / "log");
        ::kill(child.pid, SIGINT);
        const int status = child.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << text(out / "log");
        std::map<std::string, std::string> after = filesIn(out);
        after.erase("log");
        EXPECT_TRUE(after == before) << "interrupted";
        EXPECT_EQ(hiddenEntries(out), std::vector<std::string>{}) << "interrupted";

        // Room for the log, not for any output.
        const int fd = ::open((out / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int code = exitCode(waitStatus(launch(capture(c.filled), {-1, fd, 48 * 1024})));
        ::close(fd);
        EXPECT_EQ(code, 1) << text(out / "log");
        after = filesIn(out);
        after.erase("log");
        EXPECT_TRUE(after == before) << "full";
        EXPECT_EQ(hiddenEntries(out), std::vector<std::string>{}) << "full";
    }
}
