// trox-tool capture --hd: the frame drawn at the window's size keeps the show's
// composition and its letterbox.
#include "image/PngFile.h"
#include "tests/support/GlDriver.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string tool = std::string(TROX_BINARY_DIR) + "/tools/trox-tool";
const std::string dataDir = std::string(TROX_BINARY_DIR) + "/show";

// SDL unloads the GL driver as the tool ends, so the leak checker of a sanitizer build
// cannot attribute what it leaves; the tool's own code is leak-checked by the unit tests.
std::vector<std::string> toolEnvironment()
{
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
            asan = std::string(*e) + ":detect_leaks=0";
        else
            env.push_back(*e);
    }
    env.push_back(asan);
    return env;
}

int run(std::vector<std::string> args)
{
    std::vector<std::string> env = toolEnvironment();
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Still {
    int width = 0, height = 0;
    std::string rgba; // top row first

    uint8_t at(int x, int y, int channel) const
    {
        return uint8_t(rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)]);
    }
    bool rowsBlack(int from, int to) const
    {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (at(x, y, c) != 0)
                        return false;
        return true;
    }
};

// The mean absolute difference (0-255, over every channel) between the 640x272 band
// of a 640x480 still and a k times larger band whose top row is `top`, box-filtered.
double bandDifference(const Still& show, const Still& large, int k, int top)
{
    double sum = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c) {
                int box = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        box += large.at(x * k + dx, top + y * k + dy, c);
                sum += std::abs(double(box) / (k * k) - show.at(x, 104 + y, c));
            }
    return sum / (640.0 * 272 * 3);
}

// The 640x272 band of a 640x480 still resized to width x height the way a filtered
// blit samples it (pixel centres, the nearest four texels weighted, edges clamped).
Still resizedBand(const Still& show, int width, int height)
{
    Still out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    auto source = [&](double at, int size, int& i0, int& i1, double& f) {
        const double u = std::clamp(at, 0.0, double(size - 1));
        i0 = int(std::floor(u));
        i1 = std::min(i0 + 1, size - 1);
        f = u - i0;
    };
    for (int y = 0; y < height; ++y) {
        int y0, y1;
        double fy;
        source((y + 0.5) * 272.0 / height - 0.5, 272, y0, y1, fy);
        for (int x = 0; x < width; ++x) {
            int x0, x1;
            double fx;
            source((x + 0.5) * 640.0 / width - 0.5, 640, x0, x1, fx);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int sx, int sy) { return double(show.at(sx, 104 + sy, c)); };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy)
                    + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] = char(uint8_t(std::lround(v)));
            }
        }
    }
    return out;
}

class CaptureHd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(dataDir + "/blow.job"))
            GTEST_SKIP() << "no default data set in " << dataDir;
        scratch.emplace("trox-capture-hd");
    }

    // Stills at the beats into folder `name`, drawn with the extra options.
    void capture(const std::string& name, const std::vector<int>& beats, std::vector<std::string> options)
    {
        std::vector<std::string> args = {tool, "capture", "--data", dataDir, "--out", (scratch->path / name).string()};
        for (int beat : beats)
            args.insert(args.end(), {"--beat", std::to_string(beat)});
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(run(args), 0) << name;
    }

    // The one still of a beat in folder `name`.
    Still still(const std::string& name, int beat) const
    {
        const int ms = int(std::ceil((beat + 1) * 60000.0 / 180.0));
        char file[16];
        std::snprintf(file, sizeof file, "%06dms.png", ms);
        Still s;
        std::string error;
        EXPECT_TRUE(readPng((scratch->path / name / file).string(), &s.width, &s.height, &s.rgba, &error)) << error;
        return s;
    }

    std::optional<TempDir> scratch;
};

} // namespace

TEST_F(CaptureHd, TheFrameBoxFilteredByKIsTheShowsOwnWithBlackAboveAndBelowTheBand)
{
    // Bounds about a third above what this machine's llvmpipe gives: a band or a band
    // copy one row off, or a copy of the 640x272 rectangle of the unscaled frame, goes
    // past them. The beats carry the layers that read the band copies: a held freeze
    // frame (33), the inverted overlay (40), the mirror tiles (341), and the flashes in
    // the scaled pass (457).
    struct Beat {
        int beat;
        double bound;
    };
    struct Size {
        const char* size;
        int width, height, k, bandTop;
        std::vector<Beat> beats;
    };
    const Size sizes[] = {
        {"1280x960", 1280, 960, 2, 208, {{15, 0.65}, {33, 1.2}, {40, 1.95}, {341, 1.1}, {457, 1.15}, {593, 1.75}}},
        {"1920x1080", 1920, 1080, 3, 132, {{15, 0.6}, {457, 1.0}}},
    };
    for (const Size& size : sizes) {
        std::vector<int> list;
        for (const Beat& b : size.beats)
            list.push_back(b.beat);
        const std::string shown = std::string("show-") + size.size, hd = std::string("hd-") + size.size;
        capture(shown, list, {});
        capture(hd, list, {"--hd", "--size", size.size});
        const int bandBottom = size.bandTop + 272 * size.k;
        for (const Beat& b : size.beats) {
            SCOPED_TRACE(testing::Message() << size.size << " beat " << b.beat);
            const Still show = still(shown, b.beat), scaled = still(hd, b.beat);
            ASSERT_EQ(scaled.width, size.width);
            ASSERT_EQ(scaled.height, size.height);
            EXPECT_TRUE(scaled.rowsBlack(0, size.bandTop));
            EXPECT_TRUE(scaled.rowsBlack(bandBottom, size.height));
            EXPECT_FALSE(scaled.rowsBlack(size.bandTop, size.bandTop + 1)) << "the band's first row";
            EXPECT_FALSE(scaled.rowsBlack(bandBottom - 1, bandBottom)) << "the band's last row";
            EXPECT_LT(bandDifference(show, scaled, size.k, size.bandTop), b.bound);
        }
    }
}

// At --scale K = k the frame is the --hd frame itself, byte for byte; at K = 1 it is the
// 640x480 show's frame, its band resized into the output's band; a K between is drawn
// in proportion with the same black bars.
TEST_F(CaptureHd, AFixedScaleIsTheSharpFrameAtKAndTheShowsOwnFrameScaledUpAtOne)
{
    // The held freeze frame (33), the inverted overlay (40), the mirror tiles (341).
    const std::vector<int> beats = {15, 33, 40, 341};
    capture("show", beats, {});
    capture("hd", beats, {"--hd", "--size", "1600x900"});
    for (const char* k : {"1", "1.5", "2.5"})
        capture(std::string("k") + k, beats, {"--hd", "--size", "1600x900", "--scale", k});
    for (int beat : beats) {
        SCOPED_TRACE(testing::Message() << "beat " << beat);
        const Still show = still("show", beat), sharp = still("hd", beat);
        EXPECT_TRUE(still("k2.5", beat).rgba == sharp.rgba) << "K = k is the --hd frame";
        // 1600x900: the band is 1600x680 from row 110.
        const Still one = still("k1", beat), expected = resizedBand(show, 1600, 680);
        ASSERT_EQ(one.width, 1600);
        int most = 0;
        double sum = 0;
        for (int y = 0; y < 680; ++y)
            for (int x = 0; x < 1600; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int(one.at(x, 110 + y, c)) - int(expected.at(x, y, c)));
                    most = std::max(most, d);
                    sum += d;
                }
        // softpipe keeps colour in float between flushes, which fall elsewhere in a
        // framebuffer object than in the window: only llvmpipe draws both alike.
        if (drawsWithLlvmpipe(glRenderer())) {
            EXPECT_LE(most, 2) << "the default frame filtered up";
            EXPECT_LT(sum / (1600.0 * 680 * 3), 0.3);
        }
        for (const Still* s : {&one, &sharp}) {
            EXPECT_TRUE(s->rowsBlack(0, 110));
            EXPECT_TRUE(s->rowsBlack(790, 900));
        }
        const Still between = still("k1.5", beat);
        EXPECT_TRUE(between.rowsBlack(0, 110));
        EXPECT_TRUE(between.rowsBlack(790, 900));
        EXPECT_FALSE(between.rowsBlack(110, 111) && between.rowsBlack(789, 790)) << "the band reaches its edges";
    }
}

TEST_F(CaptureHd, AScaleIsRefusedWhereItCannotBeDrawnOrWouldAdapt)
{
    const std::string out = (scratch->path / "x.png").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--scale", "2", "--at", "1000"},                                     // without --hd
        {"--hd", "--size", "1280x720", "--scale", "2.5", "--at", "1000"},     // above k = 2
        {"--hd", "--size", "1280x720", "--scale", "0.5", "--at", "1000"},     // below 1
        {"--hd", "--size", "1280x720", "--scale", "auto", "--at", "1000"},    // a capture never adapts
        {"--hd", "--size", "1280x720", "--scale", "fast", "--at", "1000"},
    };
    for (std::vector<std::string> args : refused) {
        args.insert(args.begin(), {tool, "capture", "--data", dataDir, "--out", out});
        EXPECT_EQ(run(args), 2) << args[7];
        EXPECT_FALSE(fs::exists(out));
    }
}
