// The software rasterizer's threads: how many it starts, and whether a frame has any
// to hand its layers to. The one place that reads or sets LP_NUM_THREADS.
#pragma once

// llvmpipe starts one thread per core of the machine, even for a process that may run
// on only a few of them; there, twice the cores it may use draws the show a little
// faster (on two of fifteen cores a median frame of 24 to 29 ms with 4 threads, 29 to
// 30 ms with 15). 0: leave llvmpipe's own count.
int softwareGlThreads(int usableCores, int machineCores);

// The threads each of `jobs` renderers side by side gets from `usableCores`: one
// process per core renders fastest on its own thread (0: none), fewer share the cores out.
int sharedSoftwareGlThreads(int usableCores, int jobs);

// The cores this process may run on (its CPU affinity), at least 1.
int usableCores();

// Sets LP_NUM_THREADS from the process's CPU affinity unless it is set already; before
// the GL driver is loaded.
void chooseSoftwareGlThreads();

// Sets LP_NUM_THREADS for one of `jobs` renderers side by side unless it is set already.
void shareSoftwareGlThreads(int jobs);

// Whether the software rasterizer has threads of its own and cores to spare for them,
// so that handing it each finished layer lets it draw while the next is set up. Read
// once.
bool softwareGlDrawsAlongside();
