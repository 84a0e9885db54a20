// The real show on a Wayland desktop (sway, headless, with wtype for keys and grim for
// pictures): every way of filling the screen shows the picture in proportion and comes
// back at the output's size after a round trip through a window.
#include "tests/support/Compositor.h"
#include "tests/support/ShowProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Lit pixels in the right quarter of the output's middle rows: the show's band
// reaches there only when its picture covers the output.
int litAtTheRight(const Screenshot& shot)
{
    int lit = 0;
    for (int y = shot.height / 2 - 40; y < shot.height / 2 + 40; ++y)
        for (int x = shot.width * 3 / 4; x < shot.width; ++x) {
            const unsigned char* p = shot.at(x, y);
            lit += std::max({p[0], p[1], p[2]}) > 24;
        }
    return lit;
}

// Lit pixels in the output's top rows: the show's letterbox is black there, and a
// window's title bar is not.
int litAtTheTop(const Screenshot& shot)
{
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* p = shot.at(x, y);
            lit += std::max({p[0], p[1], p[2]}) > 24;
        }
    return lit;
}

// The rows from the first to the last with a lit pixel: the show's band, whose shape
// says whether the picture is in proportion.
int bandHeight(const Screenshot& shot)
{
    int first = -1, last = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; x += 4) {
            const unsigned char* p = shot.at(x, y);
            if (std::max({p[0], p[1], p[2]}) > 24) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// Whether the picture comes to cover the output as fullscreen does (or, with
// `covered` false, to leave it as a window does) within the time given.
bool covers(const Compositor& sway, std::chrono::seconds limit, bool covered = true)
{
    for (auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(250ms)) {
        const Screenshot shot = sway.screenshot();
        if (shot.width > 0 && (litAtTheRight(shot) > 50 && litAtTheTop(shot) == 0) == covered)
            return true;
    }
    return false;
}

// Alt+Enter until the picture comes to cover the output or leave it, as asked: a
// key typed just as the compositor hands the client a new keyboard can be lost.
bool toggleTo(const Compositor& sway, bool covered)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!sway.type({"-M", "alt", "-s", "50", "-k", "Return", "-s", "50", "-m", "alt"}))
            return false;
        if (covers(sway, 4s, covered))
            return true;
    }
    return false;
}

TEST(WaylandE2e, FullscreenAfterAWindowCoversTheOutputAgain)
{
    const char* dataSet = std::getenv("TROX_DATASET_DIR");
    if (!dataSet || !std::filesystem::exists(std::filesystem::path(dataSet) / "data" / "5.mp3"))
        GTEST_SKIP() << "no default data set (TROX_DATASET_DIR, made by trox-tool assets)";
    if (!Compositor::available())
        GTEST_SKIP() << "sway, wtype and grim are needed";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the 640x480 default", {}},
        {"--native", {"--native"}},
        {"--size", {"--size", "1280x720"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compositor sway(1600, 900);
        ASSERT_TRUE(sway.running()) << "sway did not start";
        ShowProcess::Environment environment = sway.environment();
        environment.push_back({"SDL_VIDEODRIVER", "wayland"});
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--mute");
        ShowProcess show(TROX_EXE, dataSet, environment, arguments);
        ASSERT_TRUE(covers(sway, 30s)) << "the show never covered the output";
        // No mode can be set on Wayland: the band is the output's width and in the
        // show's proportion, 640 to 272, not the 640x480 picture stretched to fit. A
        // busy machine may still show a frame from before the window took its size.
        int band = 0;
        for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(250ms))
            if (std::abs((band = bandHeight(sway.screenshot())) - 1600 * 272 / 640) <= 6)
                break;
        EXPECT_NEAR(band, 1600 * 272 / 640, 6) << "the picture is out of proportion";
        // A viewer's pace: the window settles between the switches.
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(toggleTo(sway, false)) << "Alt+Enter did not leave for a window";
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(toggleTo(sway, true)) << "fullscreen came back smaller than the output";
        ASSERT_TRUE(sway.type({"-k", "Escape"}));
        const std::optional<int> status = show.waitExit(15s);
        ASSERT_TRUE(status.has_value()) << "Escape did not end the show";
        EXPECT_EQ(*status, 0);
    }
}

// With no zenity and no SDL box on Wayland, the text still reaches a viewer who did
// not start the show from a terminal: in a window of the show's own.
TEST(WaylandE2e, WithoutZenityAnErrorIsAWindowOfItsOwnUntilAKey)
{
    if (!Compositor::available())
        GTEST_SKIP() << "sway, wtype and grim are needed";
    Compositor sway(1600, 900);
    ASSERT_TRUE(sway.running()) << "sway did not start";
    TempDir empty("trox-wayland-empty"), nowhere("trox-no-programs");
    ShowProcess::Environment environment = sway.environment();
    environment.push_back({"SDL_VIDEODRIVER", "wayland"});
    environment.push_back({"PATH", nowhere.path.string()});
    const std::string errPath = empty.file("err");
    ShowProcess show(TROX_EXE, empty.path.string(), environment, {"--mute"}, errPath);
    bool shown = false;
    for (auto end = Clock::now() + 20s; Clock::now() < end && !shown && show.running(); std::this_thread::sleep_for(100ms))
        shown = sway.showsWindow("Error");
    ASSERT_TRUE(shown) << "no window titled Error";
    EXPECT_TRUE(show.running()) << "the message waits for the viewer";
    ASSERT_TRUE(sway.type({"-k", "Return"}));
    const std::optional<int> status = show.waitExit(15s);
    ASSERT_TRUE(status.has_value()) << "a key did not close the message";
    EXPECT_EQ(*status, 1);
    const std::vector<uint8_t> err = readFileBytes(errPath);
    EXPECT_EQ(std::string(err.begin(), err.end()).find("Error:"), std::string::npos) << "shown, so not printed";
}

} // namespace
