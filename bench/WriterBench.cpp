// The archive writer beside gzip -9: packed size per corpus kind and level,
// compression speed (one entry, and several on threads), and the speed of reading the archive back through the show's reader.
#include "WriterCorpus.h"

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

bool writeScratch(const std::string& path, const std::vector<uint8_t>& data)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

// Bytes gzip -9 makes of the data, or 0 when gzip cannot be run.
double gzipSize(const std::vector<uint8_t>& data)
{
    std::string path = scratch("gzip-input");
    if (!writeScratch(path, data))
        return 0;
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

// The corpus kind the benchmark's argument names, or null (the run marked skipped).
const CorpusKind* kind(benchmark::State& state)
{
    const CorpusKind& k = benchCorpus()[size_t(state.range(0))];
    if (k.bytes.empty()) {
        state.SkipWithError("no such files on this system");
        return nullptr;
    }
    state.SetLabel(k.name);
    return &k;
}

// Seconds gzip -9 takes over the file, as a whole process writing nowhere.
double gzipSeconds(const std::string& path)
{
    std::string command = "gzip -9 -c '" + path + "' > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: corpus kind, level. Each iteration runs gzip -9 on the same bytes
// right after (untimed), so the two meet the same load on a shared machine:
// gzipTime% is the writer's time as a share of gzip's, summed over the iterations.
void BM_Compress(benchmark::State& state)
{
    const CorpusKind* k = kind(state);
    if (!k)
        return;
    std::string path = scratch("a.rar");
    std::string input = scratch("gzip-timed");
    if (!writeScratch(input, k->bytes)) {
        state.SkipWithError("cannot write the scratch file");
        return;
    }
    std::vector<ArchiveInput> entries{{k->name, k->bytes}};
    ArchiveOptions options;
    options.level = int(state.range(1));
    std::string error;
    double oursTotal = 0, gzipTotal = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!writeArchive(path, entries, options, &error))
            state.SkipWithError(error.c_str());
        oursTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        gzipTotal += gzipSeconds(input);
        state.ResumeTiming();
    }
    std::remove(input.c_str());
    double ours = double(std::filesystem::file_size(path));
    double gzip = gzipSize(k->bytes);
    state.counters["ratio%"] = 100.0 * ours / double(k->bytes.size());
    state.counters["gzip9%"] = 100.0 * gzip / double(k->bytes.size());
    state.counters["vsGzip%"] = gzip > 0 ? 100.0 * ours / gzip : 0;
    state.counters["gzipTime%"] = gzipTotal > 0 ? 100.0 * oursTotal / gzipTotal : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(k->bytes.size()));
    std::remove(path.c_str());
}
BENCHMARK(BM_Compress)
    ->ArgsProduct({{0, 1, 2, 3}, {5, 3, 1}})
    ->ArgNames({"kind", "level"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Every kind as one entry of a single archive, packed on 1 or 4 threads.
void BM_CompressEntries(benchmark::State& state)
{
    std::vector<ArchiveInput> entries;
    size_t bytes = 0;
    for (const CorpusKind& k : benchCorpus())
        if (!k.bytes.empty()) {
            entries.push_back({k.name, k.bytes});
            bytes += k.bytes.size();
        }
    std::string path = scratch("entries.rar");
    ArchiveOptions options;
    options.threads = int(state.range(0));
    std::string error;
    for (auto _ : state)
        if (!writeArchive(path, entries, options, &error))
            state.SkipWithError(error.c_str());
    state.counters["ratio%"] = 100.0 * double(std::filesystem::file_size(path)) / double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::remove(path.c_str());
}
BENCHMARK(BM_CompressEntries)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Extract(benchmark::State& state)
{
    const CorpusKind* k = kind(state);
    if (!k)
        return;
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
