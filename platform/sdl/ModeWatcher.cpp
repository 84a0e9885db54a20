// The display-mode watcher: the desktop's RandR layout, recorded before the show
// changes it and set again by a process that outlives the show.
#include "platform/sdl/ModeWatcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int watcherSocket = -1;
bool modeInForce = false;

// Long enough for a slow X server to answer; the show goes on without a watcher after it.
constexpr int recordTimeoutMs = 5000;

struct CrtcSetting {
    RRCrtc crtc;
    RRMode mode;
    int x, y; // pixels, on the screen
    Rotation rotation;
    std::vector<RROutput> outputs;

    bool operator==(const CrtcSetting&) const = default;
};

struct DesktopLayout {
    int width = 0, height = 0;     // screen, pixels
    int widthMm = 0, heightMm = 0; // screen, millimetres
    std::vector<CrtcSetting> crtcs;

    bool operator==(const DesktopLayout&) const = default;
};

// A vanished mode or output must not end the watcher before it has tried the rest.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

bool hasRandr12(Display* x)
{
    int event, error, major = 0, minor = 0;
    return XRRQueryExtension(x, &event, &error) && XRRQueryVersion(x, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 2));
}

bool readLayout(Display* x, DesktopLayout& layout)
{
    if (!hasRandr12(x))
        return false;
    const int screen = DefaultScreen(x);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, RootWindow(x, screen));
    if (!resources)
        return false;
    layout = DesktopLayout{DisplayWidth(x, screen), DisplayHeight(x, screen), DisplayWidthMM(x, screen),
                           DisplayHeightMM(x, screen), {}};
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(x, resources, resources->crtcs[i]);
        if (!info)
            continue;
        layout.crtcs.push_back(CrtcSetting{resources->crtcs[i], info->mode, info->x, info->y, info->rotation,
                                           std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return true;
}

Display* openDisplay()
{
    Display* x = XOpenDisplay(nullptr);
    if (x)
        XSetErrorHandler(ignoreXError);
    return x;
}

void setScreenSize(Display* x, int width, int height, int widthMm, int heightMm)
{
    XRRSetScreenSize(x, DefaultRootWindow(x), width, height, widthMm, heightMm);
    XSync(x, False);
}

void restoreLayout(Display* x, const DesktopLayout& desktop)
{
    DesktopLayout now;
    if (!readLayout(x, now) || now == desktop)
        return;
    XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
    if (!resources)
        return;
    // Every CRTC must fit the screen at each step: grow it first, settle its size last.
    setScreenSize(x, std::max(now.width, desktop.width), std::max(now.height, desktop.height), desktop.widthMm,
                  desktop.heightMm);
    for (const CrtcSetting& crtc : desktop.crtcs) {
        std::vector<RROutput> outputs = crtc.outputs;
        XRRSetCrtcConfig(x, resources, crtc.crtc, CurrentTime, crtc.x, crtc.y, crtc.mode, crtc.rotation,
                         outputs.data(), int(outputs.size()));
    }
    setScreenSize(x, desktop.width, desktop.height, desktop.widthMm, desktop.heightMm);
    XRRFreeScreenResources(resources);
}

// Whether the show's last word before the end of the stream was that its mode is in force.
bool showLeftItsMode(int show)
{
    bool inForce = false;
    for (;;) {
        char state;
        const ssize_t got = read(show, &state, 1);
        if (got == 1)
            inForce = state == '1';
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return inForce;
    }
}

bool wantsWatcher()
{
    // SDL talks to X only then; the offscreen and other drivers change no desktop mode.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

void closeAllBut(int keep)
{
    if (keep > 3)
        close_range(3, unsigned(keep) - 1, 0);
    close_range(unsigned(keep) + 1, ~0u, 0);
}

} // namespace

void watchDisplayMode(int show)
{
    DesktopLayout desktop;
    bool recorded = false;
    if (Display* x = openDisplay()) {
        recorded = readLayout(x, desktop);
        XCloseDisplay(x);
    }
    const char answer = recorded ? 'r' : 'n';
    if (write(show, &answer, 1) != 1 || !recorded)
        return;
    if (!showLeftItsMode(show))
        return;
    if (Display* x = openDisplay()) {
        restoreLayout(x, desktop);
        XCloseDisplay(x);
    }
}

void startModeWatcher()
{
    if (watcherSocket >= 0 || !wantsWatcher())
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t watcher = fork();
    if (watcher == 0) {
        // The terminal's Ctrl+C reaches the whole group; the watcher must outlive the show.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            std::signal(signal, SIG_IGN);
        closeAllBut(ends[1]);
        watchDisplayMode(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    if (watcher < 0) {
        close(ends[0]);
        return;
    }
    // The layout must be on record before the show's first mode change.
    pollfd ready{ends[0], POLLIN, 0};
    char answer = 'n';
    if (poll(&ready, 1, recordTimeoutMs) == 1 && read(ends[0], &answer, 1) == 1 && answer == 'r') {
        watcherSocket = ends[0];
        return;
    }
    close(ends[0]);
    if (answer == 'n')
        waitpid(watcher, nullptr, 0); // it has nothing to watch and is ending
}

void noteShowModeInForce(bool inForce)
{
    if (watcherSocket < 0 || inForce == modeInForce)
        return;
    const char state = inForce ? '1' : '0';
    // A watcher that has gone cannot be helped; the show must not die of SIGPIPE for it.
    if (send(watcherSocket, &state, 1, MSG_NOSIGNAL) == 1)
        modeInForce = inForce;
}
