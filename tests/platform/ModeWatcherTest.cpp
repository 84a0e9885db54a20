// The display-mode watcher under a real X server: the desktop's mode comes back when
// the show goes with a mode of its own in force, and is left alone otherwise.
#include "platform/sdl/ModeWatcher.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>
// Xlib's macros must come after the test framework's templates.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What SDL does for a fullscreen mode: the CRTC to the mode, the screen to its size
// (before the CRTC when it grows, as the CRTC must fit the screen).
bool switchTo(Display* x, int width, int height)
{
    Window root = DefaultRootWindow(x);
    const ScreenSize before = screenSize(x);
    if (width > before.width || height > before.height)
        XRRSetScreenSize(x, root, width, height, DisplayWidthMM(x, 0), DisplayHeightMM(x, 0));
    XRRScreenResources* resources = XRRGetScreenResources(x, root);
    if (!resources || resources->ncrtc < 1)
        return false;
    RRMode mode = 0;
    for (int i = 0; i < resources->nmode; ++i)
        if (int(resources->modes[i].width) == width && int(resources->modes[i].height) == height)
            mode = resources->modes[i].id;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[0]);
    const bool set = mode && crtc
        && XRRSetCrtcConfig(x, resources, resources->crtcs[0], CurrentTime, 0, 0, mode, crtc->rotation,
                            crtc->outputs, crtc->noutput)
            == RRSetConfigSuccess;
    if (set)
        XRRSetScreenSize(x, root, width, height, DisplayWidthMM(x, 0), DisplayHeightMM(x, 0));
    XSync(x, False);
    if (crtc)
        XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(resources);
    return set;
}

class ModeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfbAvailable())
            GTEST_SKIP() << "Xvfb is needed";
        server.emplace("800x600x24");
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        setenv("DISPLAY", server->display.c_str(), 1);
        x = XOpenDisplay(server->display.c_str());
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(addDisplayMode(x, 640, 480)) << "no RandR 1.2 on the test server";
    }

    void TearDown() override
    {
        if (x)
            XCloseDisplay(x);
        server.reset();
    }

    // Plays the show beside a watcher: the mode switched, `states` told, then the show gone.
    void showEndsAfter(const std::string& states)
    {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        const pid_t watcher = fork();
        if (watcher == 0) {
            close(ends[0]);
            watchDisplayMode(ends[1]);
            _exit(0);
        }
        close(ends[1]);
        char answer = 0;
        ASSERT_EQ(read(ends[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'r') << "the layout is on record before the show changes it";
        ASSERT_TRUE(switchTo(x, 640, 480));
        ASSERT_EQ(crtcSize(x), (ScreenSize{640, 480}));
        ASSERT_EQ(write(ends[0], states.data(), states.size()), ssize_t(states.size()));
        close(ends[0]);
        int status = -1;
        ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::optional<XServer> server;
    Display* x = nullptr;
};

TEST_F(ModeWatcherTest, PutsTheDesktopModeBackOnlyWhenTheShowLeftItsOwn)
{
    const struct {
        const char* states;
        ScreenSize after;
    } cases[] = {
        {"1", {800, 600}},    // gone in fullscreen: killed, crashed, or ended by its watchdog
        {"1011", {800, 600}}, // only the last word counts
        {"10", {640, 480}},   // it said it had put the desktop's back: a later change is the user's
        {"", {640, 480}},     // it never changed the mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("states '") + c.states + "'");
        ASSERT_TRUE(switchTo(x, 800, 600));
        showEndsAfter(c.states);
        EXPECT_EQ(crtcSize(x), c.after);
        EXPECT_EQ(screenSize(x), c.after);
    }
}

TEST(ModeWatcherWithoutX, SaysSoAndEnds)
{
    setenv("DISPLAY", ":no-such-display", 1);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    watchDisplayMode(ends[1]);
    char answer = 0;
    ASSERT_EQ(read(ends[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n') << "the show must not wait for a watcher that has nothing to watch";
    close(ends[0]);
    close(ends[1]);
}

} // namespace
