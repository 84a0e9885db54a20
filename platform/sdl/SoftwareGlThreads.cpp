// The software rasterizer's thread count, chosen before the GL driver is loaded.
#include "platform/sdl/SoftwareGlThreads.h"

#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>

// Sets the software rasterizer's thread count when affinity confines the process to part of the
// machine. chooseSoftwareGlThreads feeds both core counts to softwareGlThreads and exports a
// positive result: 2 usable cores of 15 give 4 threads, 10 of 15 give 15.
int softwareGlThreads(int usableCores, int machineCores)
{
    if (usableCores <= 0 || machineCores <= 0 || usableCores >= machineCores)
        return 0;
    return std::min(2 * usableCores, machineCores);
}

int usableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return std::max(1, CPU_COUNT(&mask));
    // Used when the affinity cannot be read; a sysconf error of -1 becomes 1.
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
