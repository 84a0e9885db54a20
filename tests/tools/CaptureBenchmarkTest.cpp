// The benchmark's paths line: which driver drew, and which shortcuts each frame took.
#include "tests/support/GlDriver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

namespace {

const std::string tool = std::string(TROX_BINARY_DIR) + "/tools/trox-tool";
const std::string dataDir = std::string(TROX_BINARY_DIR) + "/show";

// The last line the benchmark prints over `frames` frames of busy show at `fps` a second.
std::string pathsLine(const std::string& environment, const std::string& options, int frames, int fps = 10)
{
    // SDL unloads the GL driver as the tool ends, where the leak checker cannot
    // attribute what it leaves; the tool's own code is leak-checked by the unit tests.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(given ? given : "") + (given ? ":" : "") + "detect_leaks=0";
    const std::string command = "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS='" + asan + "' " + environment + " '" +
        tool + "' capture --data '" +
        dataDir + "' --benchmark --from 90000 --to " + std::to_string(90000 + 1000 * frames / fps) + " --fps " + std::to_string(fps) + " " + options +
        " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    const size_t at = out.rfind("paths: ");
    return at == std::string::npos ? out : out.substr(at);
}

} // namespace

TEST(CaptureBenchmark, NamesTheDriverAndEachShortcutsFrames)
{
    if (!std::filesystem::exists(dataDir + "/blow.job"))
        GTEST_SKIP() << "no default data set in " << dataDir;
    struct Case {
        const char* name;
        const char* environment;
        const char* options;
        std::vector<const char*> present; // regular expressions the line must match
        std::vector<const char*> absent;
    } cases[] = {
        // Which sums the frames take follows this driver's probe, checked below.
        {"fast", "", "",
         {"^paths: renderer [^;]+; version [^;]+; the stack can sum by shader; overlay stack [^;]+; beat flashes "
          "[^;]+;( no shortcut that rests on 8-bit passes [^;]+;)? probed in [0-9.]+ ms;",
          "; culling: 200 taken, 0 literal", "; targets: 200 taken, 0 literal"},
         {"literal path"}},
        // The reference path takes no shortcut at all, the exact ones included.
        {"literal", "", "--literal",
         {"; stack: 0 summed, 200 literal \\(literal path 200\\)", "; flashes: 0 summed, 200 literal",
          "; invisible: 0 taken, 200 literal", "; depth-test: 0 taken, 200 literal", "; culling: 0 taken, 200 literal",
          "; flat-fog: 0 taken, 200 literal", "; targets: 0 taken, 200 literal"},
         {" [1-9][0-9]* (taken|summed)"}},
        // A GL 1.5 context has no GLSL: neither sum can be made, every overlay and
        // flash goes call by call.
        {"no shaders", "MESA_GL_VERSION_OVERRIDE=1.5", "",
         {"; the stack can sum by none \\(no shaders\\); overlay stack call by call \\(no shaders\\); beat "
          "flashes call by call \\(no shader\\)",
          "; stack: 0 summed, 200 literal \\(no shaders 200\\)",
          "; flashes: 0 summed, 200 literal \\(no shader 200\\)", "; culling: 200 taken, 0 literal"},
         {"by shader"}},
    };
    // 20 s of show on llvmpipe; 5 s on a driver that draws on one thread, where the
    // three benchmarks of 20 s would take most of the test's time limit.
    const int frames = drawsWithLlvmpipe(glRenderer()) ? 200 : 50;
    const auto counted = [&](std::string pattern) {
        const std::string count = std::to_string(frames);
        for (size_t at = 0; (at = pattern.find("200", at)) != std::string::npos; at += count.size())
            pattern.replace(at, 3, count);
        return pattern;
    };
    for (const Case& c : cases) {
        const std::string line = pathsLine(c.environment, c.options, frames);
        for (const char* given : c.present) {
            const std::string pattern = counted(given);
            EXPECT_TRUE(std::regex_search(line, std::regex(pattern))) << c.name << ": no " << pattern << " in\n" << line;
        }
        for (const char* pattern : c.absent)
            EXPECT_FALSE(std::regex_search(line, std::regex(pattern))) << c.name << ": " << pattern << " in\n" << line;
        if (std::string_view(c.name) != "fast")
            continue;
        // A sum the probe kept is taken in every frame; one it turned down in none, with its reason.
        for (const auto& [layer, named] : {std::pair{"overlay stack", "stack"}, std::pair{"beat flashes", "flashes"}}) {
            const bool kept = line.find(std::string(layer) + " summed by shader;") != std::string::npos;
            const std::string expected = std::string("; ") + named +
                counted(kept ? ": 200 summed, 0 literal" : ": 0 summed, 200 literal (probe: ");
            EXPECT_NE(line.find(expected), std::string::npos) << layer << ": no " << expected << " in\n" << line;
        }
    }
}

// With --scale auto the benchmark runs the show's adaptation against its own frames:
// at 2 frames a second every frame has headroom, so it climbs from 1, and it reports
// each step and the frames drawn at each scale. A fixed scale draws every frame there.
TEST(CaptureBenchmark, ReportsTheScaleStepsOfTheAdaptationAndTheFramesAtEachScale)
{
    if (!std::filesystem::exists(dataDir + "/blow.job"))
        GTEST_SKIP() << "no default data set in " << dataDir;
    TROX_REQUIRE_LLVMPIPE("speed: 1280x720 frames in well under half a second, for the scale to step up");
    // Half a second a frame leaves headroom even on a loaded machine, so the steps up
    // do not hang on how busy it is.
    const std::string adapted = pathsLine("", "--hd --size 1280x720 --scale auto", 200, 2);
    EXPECT_TRUE(std::regex_search(adapted, std::regex("\nscale: auto on a k 2 output, starting at 1; [1-9][0-9]* steps: "
                                                      "1 -> 1\\.25 at [0-9.]+ s")))
        << adapted;
    EXPECT_TRUE(std::regex_search(adapted, std::regex("\nscale 1: frames [1-9]")));
    EXPECT_TRUE(std::regex_search(adapted, std::regex("\nscale 1\\.25: frames [1-9]")));
    EXPECT_TRUE(std::regex_search(adapted, std::regex("\nscale_steps=[1-9][0-9]* final_scale=(1\\.25|1\\.5|2)\n")));
    std::smatch frames;
    int total = 0;
    for (std::string rest = adapted; std::regex_search(rest, frames, std::regex("\nscale [0-9.]+: frames ([0-9]+)"));
         rest = frames.suffix())
        total += std::stoi(frames[1]);
    EXPECT_EQ(total, 200) << "every frame at one scale";

    const std::string fixed = pathsLine("", "--hd --size 1280x720 --scale 1.5", 200);
    EXPECT_TRUE(std::regex_search(fixed, std::regex("\nscale 1\\.5: frames 200 ")));
    EXPECT_TRUE(std::regex_search(fixed, std::regex("\nscale_steps=0 final_scale=1\\.5\n")));
    EXPECT_FALSE(std::regex_search(fixed, std::regex("scale: auto")));
}
