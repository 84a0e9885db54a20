// The software rasterizer's thread count, chosen before the GL driver is loaded.
#include "platform/SoftwareGlThreads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <unistd.h>

int softwareGlThreads(int usableCores, int machineCores)
{
    if (usableCores <= 0 || machineCores <= 0 || usableCores >= machineCores)
        return 0;
    return std::min(2 * usableCores, machineCores);
}

int sharedSoftwareGlThreads(int usableCores, int jobs)
{
    const int threads = jobs > 0 ? usableCores / jobs : 0;
    return threads < 2 ? 0 : threads;
}

int usableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return std::max(1, CPU_COUNT(&mask));
    return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

void chooseSoftwareGlThreads()
{
    if (std::getenv("LP_NUM_THREADS"))
        return;
    const int threads = softwareGlThreads(usableCores(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    if (threads > 0)
        ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

void shareSoftwareGlThreads(int jobs)
{
    if (!std::getenv("LP_NUM_THREADS"))
        ::setenv("LP_NUM_THREADS", std::to_string(sharedSoftwareGlThreads(usableCores(), jobs)).c_str(), 1);
}

// On two cores every core is busy already and the hand-over only costs; with
// LP_NUM_THREADS=0 there are no such threads.
bool softwareGlDrawsAlongside()
{
    static const bool alongside = [] {
        const char* threads = std::getenv("LP_NUM_THREADS");
        return usableCores() >= 4 && !(threads && std::strcmp(threads, "0") == 0);
    }();
    return alongside;
}
