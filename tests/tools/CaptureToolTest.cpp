// trox-tool capture end to end, headless, on the default data set.
#include "tools/capture/PngFile.h"

#include "tests/support/TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string tool = std::string(TROX_BINARY_DIR) + "/tools/trox-tool";
const std::string dataDir = std::string(TROX_BINARY_DIR) + "/show";

// Runs a program with its arguments (no shell) and returns its exit status and standard output.
int run(std::vector<std::string> args, std::string* out = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        // SDL unloads the GL driver and the session bus library as the tool ends, so
        // the leak checker cannot attribute what they leave; the tool's own code is
        // leak-checked by the unit tests.
        std::string asan = "detect_leaks=0";
        if (const char* given = std::getenv("ASAN_OPTIONS"))
            asan = std::string(given) + ":" + asan;
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> capture(std::vector<std::string> args)
{
    args.insert(args.begin(), {tool, "capture", "--data", dataDir});
    return args;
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
        {},
    };
    for (const std::vector<std::string>& args : usage)
        EXPECT_EQ(run(capture(args)), 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(fs::exists(out / "x.png"));
}
