// The real show as a child process of the test, started in a data set's directory
// with the environment the test gives it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class ShowProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Unsets DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER, then sets `environment`;
    // dummy sound unless it names a driver. Standard error goes to errPath when given.
    ShowProcess(const std::string& program, const std::string& dir, const Environment& environment,
                const std::vector<std::string>& arguments = {}, const std::string& errPath = {});
    ~ShowProcess(); // kills the show if it is still running
    ShowProcess(const ShowProcess&) = delete;
    ShowProcess& operator=(const ShowProcess&) = delete;

    // The exit status once the show has ended within the time given (128 + the
    // signal's number when a signal ended it).
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    bool running() { return !waitExit(std::chrono::milliseconds(0)); }

    pid_t pid = -1;
    std::optional<int> status;
};
