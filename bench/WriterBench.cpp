// The archive writer beside gzip -9: packed size per corpus kind, compression
// speed, and the speed of reading the archive back through the show's reader.
#include "WriterCorpus.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One folder for the run, removed with what is left in it when the program ends.
std::string scratch(const std::string& what)
{
    static const TempDir folder("trox-bench-writer");
    return folder.file(what);
}

// Bytes gzip -9 makes of the data, or 0 when gzip cannot be run.
double gzipSize(const std::vector<uint8_t>& data)
{
    std::string path = scratch("gzip-input");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::string command = "gzip -9 -c '" + path + "' | wc -c";
    std::FILE* p = popen(command.c_str(), "r");
    double size = 0;
    if (p && std::fscanf(p, "%lf", &size) != 1)
        size = 0;
    if (p)
        pclose(p);
    std::remove(path.c_str());
    return size;
}

const CorpusKind* kind(int index)
{
    const CorpusKind& k = benchCorpus()[size_t(index)];
    return k.bytes.empty() ? nullptr : &k;
}

void BM_Compress(benchmark::State& state)
{
    const CorpusKind* k = kind(int(state.range(0)));
    if (!k) {
        state.SkipWithError("no such files on this system");
        return;
    }
    state.SetLabel(k->name);
    std::string path = scratch("a.rar");
    std::vector<ArchiveInput> entries{{k->name, k->bytes}};
    std::string error;
    for (auto _ : state)
        if (!writeArchive(path, entries, {}, &error))
            state.SkipWithError(error.c_str());
    double ours = double(std::filesystem::file_size(path));
    double gzip = gzipSize(k->bytes);
    state.counters["ratio%"] = 100.0 * ours / double(k->bytes.size());
    state.counters["gzip9%"] = 100.0 * gzip / double(k->bytes.size());
    state.counters["vsGzip%"] = gzip > 0 ? 100.0 * ours / gzip : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(k->bytes.size()));
    std::remove(path.c_str());
}
BENCHMARK(BM_Compress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Extract(benchmark::State& state)
{
    const CorpusKind* k = kind(int(state.range(0)));
    if (!k) {
        state.SkipWithError("no such files on this system");
        return;
    }
    state.SetLabel(k->name);
    std::string path = scratch("x.rar");
    std::string error;
    if (!writeArchive(path, {{k->name, k->bytes}}, {}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        uint8_t* data = nullptr;
        int size = 0;
        if (!readArchiveEntry(&data, &size, k->name.c_str(), path.c_str(), nullptr))
            state.SkipWithError("read failed");
        std::free(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(k->bytes.size()));
    std::remove(path.c_str());
}
BENCHMARK(BM_Extract)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
