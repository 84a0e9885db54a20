// The real show under a real X server (Xvfb) with keys from xdotool: the show as a
// child process and the fixture the end-to-end tests share.
#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/ShowProcess.h"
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
#include <utility>
#include <vector>
#include <unistd.h>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline std::string dataSetDir()
{
    const char* dir = std::getenv("TROX_DATASET_DIR");
    return dir ? dir : "";
}

// Windows come and go while the test looks at them (the show's GL set-up makes and
// destroys a probe window), so a request about one that has gone is not fatal, as it
// is by default: the request just reports failure.
inline int tolerateXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The top-level window of that name under `under`, or 0.
inline Window findNamed(Display* x, Window under, const std::string& wanted)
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
// The show on the X server `display`; `environment` is set over the defaults.
class Show : public ShowProcess {
public:
    Show(const std::string& dir, const std::string& display, const std::vector<std::string>& arguments = {},
         const Environment& environment = {})
        : ShowProcess(TROX_EXE, dir, onDisplay(display, environment), arguments)
    {
    }

private:
    static Environment onDisplay(const std::string& display, Environment environment)
    {
        environment.insert(environment.begin(), {"DISPLAY", display});
        return environment;
    }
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
        show.emplace(dir, server->display, arguments, environment);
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
    Show::Environment environment;      // set for the show over the defaults
    bool waitsForPictures = true;       // SetUp waits for frames on the screen
    std::string desktopScreen = "640x480x24";
    std::string dir;
    std::optional<XServer> server;
    Display* x = nullptr;
    std::optional<Show> show;
    Window window = 0;
};

} // namespace e2e
