// The real show under a real X server (Xvfb, 640x480x24) with keys from xdotool:
// fullscreen, Alt+Enter, the seek keys, Escape held and tapped, closing the window,
// an interrupt, and the "Error" box of a missing data set; and on a larger desktop,
// the display mode put back however a signal ends the show.
#include "tests/e2e/ShowUnderX.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;
TEST_F(ShowE2e, FullscreenAltEnterAndSeeksToTheEnd)
{
    const Geometry screenSize = screen();
    EXPECT_EQ(screenSize.width, 640);
    EXPECT_EQ(screenSize.height, 480);
    const Geometry full = geometry();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 640);
    EXPECT_EQ(full.height, 480);
    EXPECT_FALSE(decorated()) << "fullscreen has no frame";
    EXPECT_FALSE(pointerVisible()) << "no pointer over the fullscreen window";

    xdotool("key alt+Return");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(decorated()) << "Alt+Enter gives a window";
    EXPECT_TRUE(pointerVisible()) << "the arrow over a window";
    ASSERT_TRUE(show->running());
    xdotool("key alt+Return");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(decorated()) << "and back to fullscreen";
    const Geometry again = geometry();
    EXPECT_EQ(again.width, 640);
    EXPECT_EQ(again.height, 480);

    // 202.3 s of show: 38 steps forward alone reach its end, but after 15 steps back
    // they leave it more than a minute short...
    press("KP_Subtract", 15);
    press("KP_Add", 38);
    std::this_thread::sleep_for(5s);
    ASSERT_TRUE(show->running()) << "the steps back were not taken";
    // ...and 15 more pass it, so the show ends by itself.
    press("KP_Add", 15);
    auto status = show->waitExit(60s);
    ASSERT_TRUE(status.has_value()) << "the seeks forward did not reach the end";
    EXPECT_EQ(*status, 0);
}

class WindowedShowE2e : public ShowE2e {
protected:
    WindowedShowE2e() { arguments = {"--window", "--mute"}; }
};

TEST_F(WindowedShowE2e, StartsInAWindowThatAltEnterMakesFullscreen)
{
    EXPECT_TRUE(decorated()) << "--window starts in a window";
    EXPECT_TRUE(pointerVisible()) << "the arrow over a window";
    xdotool("key alt+Return");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(decorated()) << "Alt+Enter still toggles";
    const Geometry full = geometry();
    EXPECT_EQ(full.width, 640);
    EXPECT_EQ(full.height, 480);
    ASSERT_TRUE(show->running());
}

TEST_F(ShowE2e, EscapeEndsTheShow)
{
    xdotool("keydown Escape sleep 0.5 keyup Escape");
    auto status = show->waitExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

TEST_F(ShowE2e, ATapOfEscapeEndsTheShow)
{
    // Pressed and released back to back, well inside one frame.
    xdotool("key Escape");
    auto status = show->waitExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

TEST_F(ShowE2e, ClosingTheWindowEndsTheShow)
{
    sendClose();
    auto status = show->waitExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

TEST_F(ShowE2e, AnInterruptEndsTheShowInOrder)
{
    kill(show->pid, SIGINT);
    auto status = show->waitExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGINT) << "the show ended through its own teardown, saying why";
}

// Without a data set the show says so in one "Error" box, before any window of its
// own, and ends with status 1 once the box is dismissed.
TEST(ShowErrorBoxE2e, AMissingDataSetIsOneVisibleBox)
{
    if (!onPath("Xvfb") || !onPath("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    XSetErrorHandler(tolerateXErrors);
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("trox-e2e-empty-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display.c_str());
    ASSERT_NE(x, nullptr);
    {
        Show show(empty.string(), server.display);
        Window box = 0;
        XWindowAttributes attributes{};
        for (auto end = Clock::now() + 30s; Clock::now() < end && show.running(); std::this_thread::sleep_for(100ms)) {
            box = findNamed(x, DefaultRootWindow(x), "Error");
            if (box && XGetWindowAttributes(x, box, &attributes) && attributes.map_state == IsViewable)
                break;
            box = 0;
        }
        EXPECT_NE(box, 0u) << "no visible box titled Error";
        EXPECT_EQ(findNamed(x, DefaultRootWindow(x), "T.R.O.X"), 0u) << "the show's window stays closed";
        if (box) {
            EXPECT_EQ(std::system(("DISPLAY=" + server.display + " xdotool key Return").c_str()), 0);
        }
        const std::optional<int> status = show.waitExit(15s);
        ASSERT_TRUE(status.has_value()) << "the box did not go with Return";
        EXPECT_EQ(*status, 1);
    }
    XCloseDisplay(x);
    std::filesystem::remove_all(empty);
}

struct SignalCase {
    const char* name;
    int signal;
    bool serverHangs; // the show's frame blocks on the X server, as in a stuck driver
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

// A desktop of 800x600 that also offers the show's 640x480, so fullscreen is a real
// mode change that must be undone however the show ends.
class ModeChangeE2e : public ShowE2e, public ::testing::WithParamInterface<SignalCase> {
protected:
    ModeChangeE2e() { desktopScreen = "800x600x24"; }

    void prepareDesktop() override
    {
        ASSERT_TRUE(addDisplayMode(x, 640, 480)) << "no RandR 1.2 on the test server";
    }

    bool desktopModeBack(std::chrono::seconds limit) { return screenComesTo(ScreenSize{800, 600}, limit); }
};

TEST_P(ModeChangeE2e, ASignalEndsTheShowAndTheDesktopModeComesBack)
{
    const SignalCase& c = GetParam();
    ASSERT_EQ(crtcSize(x), (ScreenSize{640, 480})) << "fullscreen changes the display mode";
    if (c.serverHangs) {
        server->freeze();
        std::this_thread::sleep_for(1s); // long enough for the show to be waiting on it
    }
    kill(show->pid, c.signal);
    // A hung server cannot end a frame, nor the show in order: only the watchdog can,
    // three seconds after the signal; the rest is slack for a loaded machine.
    auto status = show->waitExit(c.serverHangs ? 10s : 15s);
    server->thaw();
    ASSERT_TRUE(status.has_value()) << "the show did not end";
    EXPECT_EQ(*status, 128 + c.signal);
    EXPECT_TRUE(desktopModeBack(10s)) << "the desktop is left at " << crtcSize(x);
}

INSTANTIATE_TEST_SUITE_P(Signals, ModeChangeE2e,
                         ::testing::Values(SignalCase{"InterruptInOrder", SIGINT, false},
                                           SignalCase{"TerminationWhileAFrameBlocks", SIGTERM, true},
                                           SignalCase{"InterruptWhileAFrameBlocks", SIGINT, true},
                                           SignalCase{"Kill", SIGKILL, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// A 1080p desktop that also offers the show's 640x480, so that any mode change
// would show: --native covers it at its own size and changes nothing.
class NativeShowE2e : public ShowE2e {
protected:
    NativeShowE2e()
    {
        desktopScreen = "1920x1080x24";
        // Close to the end, so the show ends by itself; too soon to wait for frames.
        arguments = {"--native", "--mute", "--start", "200000"};
        waitsForPictures = false;
    }

    void prepareDesktop() override
    {
        ASSERT_TRUE(addDisplayMode(x, 640, 480)) << "no RandR 1.2 on the test server";
    }
};

TEST_F(NativeShowE2e, CoversTheDesktopWithoutAModeChangeToTheShowsEnd)
{
    // The window is shown before it is made fullscreen.
    Geometry covering{};
    for (auto end = Clock::now() + 30s; Clock::now() < end && show->running(); std::this_thread::sleep_for(100ms)) {
        covering = geometry();
        if (covering.width == 1920)
            break;
    }
    EXPECT_EQ(std::vector<int>({covering.x, covering.y, covering.width, covering.height}),
              std::vector<int>({0, 0, 1920, 1080}));
    EXPECT_FALSE(decorated()) << "fullscreen has no frame";
    EXPECT_EQ(crtcSize(x), (ScreenSize{1920, 1080})) << "no display-mode change";
    auto status = show->waitExit(60s);
    ASSERT_TRUE(status.has_value()) << "the show did not end by itself";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(crtcSize(x), (ScreenSize{1920, 1080}));
    EXPECT_EQ(screenSize(x), (ScreenSize{1920, 1080}));
}

class SizedWindowE2e : public ShowE2e {
protected:
    SizedWindowE2e()
    {
        desktopScreen = "1920x1080x24";
        arguments = {"--size", "1280x960", "--window", "--mute"};
    }
};

TEST_F(SizedWindowE2e, IsAWindowOfThatSize)
{
    const Geometry g = geometry();
    EXPECT_EQ(std::vector<int>({g.width, g.height}), std::vector<int>({1280, 960}));
    EXPECT_TRUE(decorated());
    EXPECT_EQ(crtcSize(x), (ScreenSize{1920, 1080}));
}

// --size fullscreen is a real mode change, which the watcher must still undo when
// the show is killed with it in force.
class SizedModeE2e : public ShowE2e {
protected:
    SizedModeE2e()
    {
        desktopScreen = "1920x1080x24";
        arguments = {"--size", "1280x960", "--mute"};
    }

    void prepareDesktop() override
    {
        ASSERT_TRUE(addDisplayMode(x, 1280, 960)) << "no RandR 1.2 on the test server";
    }
};

TEST_F(SizedModeE2e, ChangesToThatModeAndAKillPutsTheDesktopBack)
{
    ASSERT_EQ(crtcSize(x), (ScreenSize{1280, 960})) << "fullscreen changes the display mode";
    const Geometry g = geometry();
    EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height}), std::vector<int>({0, 0, 1280, 960}));
    kill(show->pid, SIGKILL);
    auto status = show->waitExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGKILL);
    EXPECT_TRUE(screenComesTo(ScreenSize{1920, 1080}, 10s)) << "the desktop is left at " << crtcSize(x);
}

} // namespace
