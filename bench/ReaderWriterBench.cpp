// Throughput of whole archive reads of large entries made by the archive writer:
// text-like (LZ), sample-like (multimedia) and enciphered.
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "bench/EntryReads.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t entrySize = 4u << 20; // bytes

// The fixed seed gives the same bytes in every run. The top three bits of each new seed, 0 to 7,
// pick one of the eight words or serve as noise on the wave.
std::vector<uint8_t> content(bool samples)
{
    std::vector<uint8_t> b(entrySize);
    uint32_t seed = 3;
    const char* words[] = {"vertex ", "normal ", "face ", "-0.25 ", "1.5 ", "\n", "mesh ", "12 "};
    size_t i = 0;
    while (i < b.size()) {
        seed = seed * 1664525u + 1013904223u;
        if (samples) {
            // The sine spans 28 to 228 and the noise adds at most 7, so the sum stays within 235
            // and does not wrap. The first noise value is 1, which makes b[0] 129.
            b[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.01) + (seed >> 29));
            ++i;
        } else {
            // The size test cuts the last word short at the end of the buffer.
            for (const char* w = words[seed >> 29]; *w && i < b.size(); ++w)
                b[i++] = uint8_t(*w);
        }
    }
    return b;
}

void readWritten(benchmark::State& state, bool samples, const char* passphrase)
{
    const TempDir scratch("trox-bench-reader");
    const std::string path = scratch.file("written.job");
    ArchiveOptions options;
    options.passphrase = passphrase ? passphrase : "";
    std::string error;
    // Content and archive are made before the timed loop, so only reading is measured; the entry
    // name here must match the one read below.
    if (!writeArchive(path, {{"entry.bin", content(samples)}}, options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    readEntryEachIteration(state, path, "entry.bin", passphrase, int64_t(entrySize));
}

void BM_ReadWrittenText(benchmark::State& state) { readWritten(state, false, nullptr); }
BENCHMARK(BM_ReadWrittenText)->Unit(benchmark::kMillisecond);

void BM_ReadWrittenSamples(benchmark::State& state) { readWritten(state, true, nullptr); }
BENCHMARK(BM_ReadWrittenSamples)->Unit(benchmark::kMillisecond);

void BM_ReadWrittenTextEnciphered(benchmark::State& state) { readWritten(state, false, "lemonkit"); }
BENCHMARK(BM_ReadWrittenTextEnciphered)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
