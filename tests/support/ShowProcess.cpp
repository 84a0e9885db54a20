// Starting and ending the show for the end-to-end tests.
#include "tests/support/ShowProcess.h"

#include "tests/support/XServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ShowProcess::ShowProcess(const std::string& program, const std::string& dir, const Environment& environment,
                         const std::vector<std::string>& arguments, const std::string& errPath)
{
    const pid_t parent = getpid();
    pid = fork();
    if (pid != 0)
        return;
    childDiesWithTest(parent);
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        unsetenv(name);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL unloads the GL driver and the session-bus library as it quits, so in a
    // sanitizer build their leftovers cannot be told from the show's; the show's own
    // code is leak-checked by the unit and GL tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (!errPath.empty())
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

ShowProcess::~ShowProcess()
{
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::optional<int> ShowProcess::waitExit(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status && pid > 0) {
        int raw;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}
