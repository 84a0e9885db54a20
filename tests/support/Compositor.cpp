// sway headless for the tests, with wtype for keys and grim for pictures.
#include "tests/support/Compositor.h"

#include "tests/support/XServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a private sway in a temporary runtime folder and lets the tests type into it, photograph it
// and look up its windows. The constructor starts the compositor, waits for its Wayland socket and
// then starts a long-lived virtual keyboard; an early return leaves display empty. The other
// methods run short-lived tools that find the compositor through environment(), and the destructor
// stops both children before removing the folder.
constexpr uid_t nobody = 65534;

} // namespace

bool Compositor::available()
{
    return onPath("sway") && onPath("wtype") && onPath("grim");
}

Compositor::Compositor(int width, int height)
{
    char folder[] = "/tmp/trox-wayland-XXXXXX";
    if (!mkdtemp(folder))
        return;
    runtimeDir = folder;
    const bool root = geteuid() == 0;
    // When the test runs as root the compositor runs as this other user, who must own the folder
    // to create sockets in it.
    if (root && chown(folder, nobody, nobody) != 0)
        return;
    const std::string config = runtimeDir + "/config";
    std::ofstream(config) << "output HEADLESS-1 mode " << width << "x" << height << "\n";
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        childDiesWithTest(parent);
        // Groups go first and the user last, since after setuid the process may no longer change
        // its groups.
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(126);
        // Keeps the display variables of a surrounding desktop away from sway. PATH has to be set
        // again because execlp searches it.
        clearenv();
        setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
        setenv("HOME", folder, 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        setenv("WLR_BACKENDS", "headless", 1);
        setenv("WLR_RENDERER", "pixman", 1);
        setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Looks every 50 ms for up to 20 seconds. The socket test matters because a lock file such as
    // wayland-1.lock begins with the same prefix.
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end && display.empty();
         std::this_thread::sleep_for(50ms)) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(runtimeDir, error))
            if (entry.is_socket() && entry.path().filename().string().rfind("wayland-", 0) == 0)
                display = entry.path().filename().string();
    }
    if (display.empty())
        return;
    // A client that starts while the seat has no keyboard never gets one that wtype
    // adds later, and SDL crashes on the modifiers of a keyboard whose keymap it was
    // not sent; a keyboard held from before the show starts is there for both.
    keyboard = startChild({"wtype", "-s", "3600000"}, environment());
    std::this_thread::sleep_for(500ms);
}

Compositor::~Compositor()
{
    for (pid_t child : {keyboard, pid})
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    if (!runtimeDir.empty()) {
        std::error_code error;
        fs::remove_all(runtimeDir, error);
    }
}

EnvironmentList Compositor::environment() const
{
    return {{"XDG_RUNTIME_DIR", runtimeDir}, {"WAYLAND_DISPLAY", display}};
}

bool Compositor::type(const std::vector<std::string>& keys) const
{
    std::vector<std::string> argv{"wtype"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return waitChild(startChild(argv, environment())) == 0;
}

Screenshot Compositor::screenshot() const
{
    bool ok = false;
    const std::string bytes = outputOf({"grim", "-t", "ppm", "-"}, environment(), &ok);
    if (!ok)
        return {};
    // P6, width, height, 255, one whitespace, then the samples.
    Screenshot shot;
    int maxValue = 0, used = 0;
    // %n is not counted in the result, so three matches are a full header. For "P6 640 480 255"
    // `used` is 14, the samples start at byte 15 and 640 * 480 * 3 = 921600 bytes must follow.
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maxValue, &used) != 3 ||
        maxValue != 255 || shot.width <= 0 || shot.height <= 0)
        return {};
    const size_t size = size_t(shot.width) * size_t(shot.height) * 3;
    if (bytes.size() < size_t(used) + 1 + size)
        return {};
    shot.rgb.assign(bytes.begin() + used + 1, bytes.begin() + used + 1 + long(size));
    return shot;
}

bool Compositor::showsWindow(const std::string& title) const
{
    std::string socket;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(runtimeDir, error))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
            socket = entry.path().string();
    if (socket.empty())
        return false;
    EnvironmentList environment = this->environment();
    environment.push_back({"SWAYSOCK", socket});
    bool ok = false;
    const std::string tree = outputOf({"swaymsg", "-t", "get_tree"}, environment, &ok);
    // Searches the JSON as text. The quotes around the title make it match a whole name and not a
    // part of one.
    return ok && tree.find("\"name\": \"" + title + "\"") != std::string::npos;
}
