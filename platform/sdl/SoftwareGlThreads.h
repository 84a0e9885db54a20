// How many threads Mesa's software rasterizer should start when the user has not said.
#pragma once

// llvmpipe starts one thread per core of the machine, even for a process that may run
// on only a few of them; there, twice the cores it may use draws the show faster (two
// cores: median frame 29 ms with 15 threads, 24 to 26 ms with 4). 0: leave its default.
int softwareGlThreads(int usableCores, int machineCores);

// Sets LP_NUM_THREADS from the process's CPU affinity unless it is set already.
void chooseSoftwareGlThreads();
