// Progress of long captures on standard error, at most twice a second on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Progress {
public:
    Progress(std::string what, int64_t total);
    void step(int64_t done);
    void done();

private:
    using Clock = std::chrono::steady_clock;
    std::string what;
    int64_t total;
    Clock::time_point started, shown;
    bool terminal;        // standard error is one: the line is redrawn in place
    bool printed = false;
};
