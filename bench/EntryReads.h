// The timed loop of the whole-archive benchmarks: one entry read through the show's
// reader, file to checked bytes, each iteration.
#pragma once

#include "data/ArchiveReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

inline void readEntryEachIteration(benchmark::State& state, const std::string& archive, const char* entry,
                                   const char* passphrase, int64_t entryBytes)
{
    for (auto _ : state) {
        uint8_t* data = nullptr;
        int size = 0;
        if (!readArchiveEntry(&data, &size, entry, archive.c_str(), passphrase))
            state.SkipWithError("read failed");
        std::free(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * entryBytes);
}
