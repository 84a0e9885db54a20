// The route of an error box. SDL's own fallback runs zenity whatever the display and
// counts any exit status below 128 as a box shown, so a zenity that could not open a
// display would swallow the text: we choose the route, and run zenity ourselves.
#include "platform/sdl/BoxRoute.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool xDisplayOpens()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

// A compositor is there when its socket takes a connection, as a client would find it.
bool waylandDisplayAnswers()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        name = "wayland-0";
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answered;
}

} // namespace

BoxDisplay displayForBox()
{
    if (xDisplayOpens())
        return BoxDisplay::x11;
    if (waylandDisplayAnswers())
        return BoxDisplay::wayland;
    return BoxDisplay::none;
}

bool showZenityBox(const char* title, const char* text)
{
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The text is an argument of its own, never markup or a shell word.
    const std::string titleArg = std::string("--title=") + title, textArg = std::string("--text=") + text;
    const char* argv[] = {"zenity", "--error", "--no-markup", titleArg.c_str(), textArg.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, "zenity", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errPipe[1]);
    std::string said;
    if (spawned == 0) {
        char chunk[512];
        for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) != 0;) {
            if (n > 0)
                said.append(chunk, size_t(n));
            else if (errno != EINTR)
                break;
        }
    }
    close(errPipe[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    if (!WIFEXITED(status))
        return false;
    // 0 is the button; 1 is also a box closed by the viewer, but zenity ends with 1
    // when it cannot open its display too, and then says so on standard error. Told
    // twice is better than not told.
    return WEXITSTATUS(status) == 0 || (WEXITSTATUS(status) == 1 && said.empty());
}
