// The peak of address space from /proc, read around work done in a child process.
#include "tests/support/AddressSpace.h"

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

uint64_t peakAddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kib = 0;
    while (status >> key)
        if (key == "VmPeak:" && status >> kib)
            break;
    return kib * 1024;
}

} // namespace

bool runsWithin(uint64_t limit, const std::function<bool()>& work)
{
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const uint64_t before = peakAddressSpace();
        const bool done = work();
        _exit(done && peakAddressSpace() - before < limit ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
