// How many threads Mesa's software rasterizer should start when the user has not said.
#pragma once

// llvmpipe starts one thread per core of the machine, even for a process that may run
// on only a few of them; there, twice the cores it may use draws the show a little
// faster (on two of fifteen cores a median frame of 24 to 29 ms with 4 threads, 29 to
// 30 ms with 15). 0: leave llvmpipe's own count.
int softwareGlThreads(int usableCores, int machineCores);

// The cores this process may run on (its CPU affinity), at least 1.
int usableCores();

// Sets LP_NUM_THREADS from the process's CPU affinity unless it is set already.
void chooseSoftwareGlThreads();
