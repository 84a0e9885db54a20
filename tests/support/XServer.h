// An X server of the test's own (Xvfb on a free display) and the RandR set-up that
// gives its desktop a second display mode.
#pragma once

#include <ostream>
#include <string>
#include <sys/types.h>

typedef struct _XDisplay Display;

class XServer {
public:
    // `screen` as Xvfb takes it: WIDTHxHEIGHTxDEPTH. The server dies with the test.
    explicit XServer(const std::string& screen = "640x480x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display.empty(); }
    // Stops and resumes the server, as one that hangs would: its clients block on it.
    void freeze();
    void thaw();

    pid_t pid = -1;
    std::string display; // ":N", empty when the server did not start
    bool frozen = false;
};

// Called in a forked child of the test: it dies with the test, so a test that ends
// early leaves no server or program behind holding the runner's output open.
void childDiesWithTest(pid_t parent);

// Whether Xvfb can be started here.
bool xvfbAvailable();

// Adds a mode of the size to the screen's output, so that a program can switch to it.
// The mode lives as long as `x`, the connection that made it. False without RandR 1.2.
bool addDisplayMode(Display* x, int width, int height);

// The size of the screen as the server has it now, pixels.
struct ScreenSize {
    int width = 0, height = 0;
    bool operator==(const ScreenSize&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ScreenSize& size)
{
    return out << size.width << "x" << size.height;
}
ScreenSize screenSize(Display* x);
// The size of the mode the first CRTC shows: the display mode itself, which a screen
// of the right size can hide.
ScreenSize crtcSize(Display* x);
