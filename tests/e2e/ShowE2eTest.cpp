// The real show under a real X server (Xvfb, 640x480x24) with keys from xdotool:
// fullscreen, Alt+Enter, the seek keys, Escape held and tapped, closing the window,
// an interrupt, and the "Error" box of a missing data set; and on a larger desktop,
// the display mode put back however a signal ends the show.
#include "tests/support/XServer.h"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status) must come after the test framework's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string dataSetDir()
{
    const char* dir = std::getenv("TROX_DATASET_DIR");
    return dir ? dir : "";
}

// Windows come and go while the test looks at them (the show's GL set-up makes and
// destroys a probe window), so a request about one that has gone is not fatal, as it
// is by default: the request just reports failure.
int tolerateXErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool onPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The top-level window of that name under `under`, or 0.
Window findNamed(Display* x, Window under, const std::string& wanted)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // Any encoding of the name: SDL's message box sets it as UTF-8, which
        // XFetchName does not return.
        XTextProperty name{};
        if (XGetWMName(x, children[i], &name) && name.value) {
            if (std::string(reinterpret_cast<char*>(name.value), name.nitems) == wanted)
                found = children[i];
            XFree(name.value);
        }
        if (!found)
            found = findNamed(x, children[i], wanted);
    }
    if (children)
        XFree(children);
    return found;
}

// The show, started in the data set's directory.
class Show {
public:
    Show(const std::string& dir, const std::string& display, const std::vector<std::string>& arguments = {})
    {
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            childDiesWithTest(parent);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // SDL unloads the GL driver and the session-bus library as it quits, so in
            // a sanitizer build their leftovers cannot be told from the show's; the
            // show's own code is leak-checked by the unit and GL tests.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            unsetenv("SDL_VIDEODRIVER");
            std::vector<char*> argv{const_cast<char*>(TROX_EXE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(TROX_EXE, argv.data());
            _exit(127);
        }
    }
    ~Show()
    {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit status once the show has ended within the time given.
    std::optional<int> waitExit(std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!status && Clock::now() < end) {
            int raw;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            else
                std::this_thread::sleep_for(50ms);
        }
        return status;
    }
    bool running() { return !waitExit(0ms); }

    pid_t pid = -1;
    std::optional<int> status;
};

struct Geometry {
    int x, y, width, height;
};

class ShowE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = dataSetDir();
        if (dir.empty() || !std::filesystem::exists(std::filesystem::path(dir) / "data" / "5.mp3"))
            GTEST_SKIP() << "no default data set (TROX_DATASET_DIR, made by trox-tool assets)";
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        XSetErrorHandler(tolerateXErrors);
        server.emplace(desktopScreen);
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        x = XOpenDisplay(server->display.c_str());
        ASSERT_NE(x, nullptr);
        // A window manager would have made this atom; the show's frame hints need it.
        XInternAtom(x, "_MOTIF_WM_HINTS", False);
        XSync(x, False);
        prepareDesktop();
        if (HasFatalFailure())
            return;
        show.emplace(dir, server->display, arguments);
        window = waitForWindow(60s);
        ASSERT_NE(window, 0u) << "the show's window did not appear";
        if (waitsForPictures) {
            ASSERT_TRUE(waitForPictures(90s)) << "the show drew nothing";
        }
    }

    virtual void prepareDesktop() {}

    void TearDown() override
    {
        show.reset();
        if (x)
            XCloseDisplay(x);
        server.reset();
    }

    Window findWindow(Window under) { return findNamed(x, under, "T.R.O.X"); }

    Window waitForWindow(std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end && show->running()) {
            Window w = findWindow(DefaultRootWindow(x));
            XWindowAttributes attributes;
            if (w && XGetWindowAttributes(x, w, &attributes) && attributes.map_state == IsViewable)
                return w;
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }

    // The screen shows more than one colour once frames are presented.
    bool waitForPictures(std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end && show->running()) {
            Window root = DefaultRootWindow(x);
            if (XImage* image = XGetImage(x, root, 0, 0, 640, 480, AllPlanes, ZPixmap)) {
                unsigned long first = XGetPixel(image, 320, 240);
                bool varied = false;
                for (int y = 104; y < 376 && !varied; y += 4)
                    for (int px = 0; px < 640 && !varied; px += 4)
                        varied = XGetPixel(image, px, y) != first;
                XDestroyImage(image);
                if (varied)
                    return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    Geometry geometry()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return Geometry{rootX, rootY, attributes.width, attributes.height};
    }

    Geometry screen()
    {
        Window root;
        int gx, gy;
        unsigned w, h, border, depth;
        XGetGeometry(x, DefaultRootWindow(x), &root, &gx, &gy, &w, &h, &border, &depth);
        return Geometry{gx, gy, int(w), int(h)};
    }

    // Whether the window asks to be decorated (a window) or not (fullscreen).
    bool decorated()
    {
        Atom hints = XInternAtom(x, "_MOTIF_WM_HINTS", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool result = true;
        if (XGetWindowProperty(x, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data && count >= 3) {
            const long* fields = reinterpret_cast<const long*>(data);
            if (fields[0] & 2)
                result = fields[2] != 0;
        }
        if (data)
            XFree(data);
        return result;
    }

    // Whether the pointer over the window shows anything, after a move that makes
    // the window choose its cursor.
    bool pointerVisible()
    {
        xdotool("mousemove 300 200 sleep 0.2 mousemove 320 240 sleep 0.5");
        XFixesCursorImage* image = XFixesGetCursorImage(x);
        if (!image)
            return true;
        bool visible = false;
        for (int i = 0; i < image->width * image->height && !visible; ++i)
            visible = (image->pixels[i] >> 24) != 0;
        XFree(image);
        return visible;
    }

    void xdotool(const std::string& arguments)
    {
        std::string command = "DISPLAY=" + server->display + " xdotool " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Presses long enough that a frame sees the key down, one press at a time.
    void press(const std::string& key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            xdotool("keydown " + key + " sleep 0.3 keyup " + key + " sleep 0.15");
        }
    }

    void sendClose()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
        XFlush(x);
    }

    // The screen and its first CRTC both show that size, within the time given.
    bool screenComesTo(ScreenSize size, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (crtcSize(x) == size && screenSize(x) == size)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::vector<std::string> arguments; // the show's command line
    bool waitsForPictures = true;       // SetUp waits for frames on the screen
    std::string desktopScreen = "640x480x24";
    std::string dir;
    std::optional<XServer> server;
    Display* x = nullptr;
    std::optional<Show> show;
    Window window = 0;
};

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
