// Programs run from tests: started without a shell, their output where asked and a
// file size limit if wanted, waited for, and the temporaries they leave found.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct Launch {
    int out = -1, err = -1;         // descriptors for standard output and error; -1: inherited
    uint64_t fileSizeLimit = 0;     // bytes, as `ulimit -f` sets it; 0: none
};

pid_t launch(std::vector<std::string> args, const Launch& how = {});
// Calls body in a forked child under the file size limit (bytes; 0: none); the child
// exits with what it returns.
pid_t forkCalling(const std::function<int()>& body, uint64_t fileSizeLimit = 0);
// The wait status, however often the wait is interrupted.
int waitStatus(pid_t pid);
// The exit status, or -1 when it ended by a signal.
int exitCode(int status);

// Waits, boundedly (longer under emulation), until `ready` holds; false if it never did.
template <typename Condition>
bool eventually(Condition ready, std::chrono::milliseconds limit = std::chrono::seconds(60 * TROX_TEST_TIME_SCALE))
{
    for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += std::chrono::milliseconds(20)) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// What lies below `folder` under a hidden name (a name that starts with a dot), as
// paths relative to it: the temporaries a writer left behind.
std::vector<std::string> hiddenEntries(const std::filesystem::path& folder);
