// Xvfb for the tests that need a real X server, and its display modes.
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a private Xvfb, learns its display number through a pipe, and uses RandR to add a mode
// and read sizes back. The constructor blocks until the number arrives or the pipe closes, and the
// latter leaves the display name empty. Here the death signal is requested before the parent is
// checked: if the test had already died no signal would come, but getppid then differs and the
// child exits.
void childDiesWithTest(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

bool xvfbAvailable()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

XServer::XServer(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        childDiesWithTest(parent);
        close(fds[0]);
        // The write end stays open across exec, since the server is told its descriptor number.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its own write end before reading: otherwise a server that exits without
    // a number would never cause an end of file, and the loop would block forever.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

XServer::~XServer()
{
    // pid is still -1 when the pipe or the fork failed, and kill with -1 would signal every
    // process it may reach.
    if (pid <= 0)
        return;
    thaw(); // a stopped server would never take the termination
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

void XServer::freeze()
{
    if (pid > 0 && kill(pid, SIGSTOP) == 0)
        frozen = true;
}

void XServer::thaw()
{
    if (frozen && kill(pid, SIGCONT) == 0)
        frozen = false;
}

bool addDisplayMode(Display* x, int width, int height)
{
    int event, error, major = 0, minor = 0;
    if (!XRRQueryExtension(x, &event, &error) || !XRRQueryVersion(x, &major, &minor) || (major == 1 && minor < 2))
        return false;
    Window root = DefaultRootWindow(x);
    XRRScreenResources* resources = XRRGetScreenResources(x, root);
    if (!resources || resources->noutput < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        return false;
    }
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo mode{};
    mode.width = unsigned(width);
    mode.height = unsigned(height);
    // 60 Hz with blanking of a quarter of each line and a twentieth of the lines.
    mode.hTotal = unsigned(width) * 5 / 4;
    mode.vTotal = unsigned(height) * 21 / 20;
    // For 800x600 the totals are 1000 and 630, so the clock is 37,800,000; divided by both totals
    // it gives 60 again.
    mode.dotClock = 60ul * mode.hTotal * mode.vTotal;
    mode.name = name.data();
    mode.nameLength = unsigned(name.size());
    const RRMode id = XRRCreateMode(x, root, &mode);
    XRRAddOutputMode(x, resources->outputs[0], id);
    XRRFreeScreenResources(resources);
    // Waits until the server has handled the requests, so the mode is attached before the caller
    // tries to switch to it.
    XSync(x, False);
    return id != 0;
}

ScreenSize screenSize(Display* x)
{
    Window root;
    int left, top;
    unsigned width = 0, height = 0, border, depth;
    XGetGeometry(x, DefaultRootWindow(x), &root, &left, &top, &width, &height, &border, &depth);
    return ScreenSize{int(width), int(height)};
}

ScreenSize crtcSize(Display* x)
{
    ScreenSize size;
    XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
    if (!resources)
        return size;
    if (resources->ncrtc > 0) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[0])) {
            size = ScreenSize{int(crtc->width), int(crtc->height)};
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return size;
}
