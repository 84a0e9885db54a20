// How long the default data set takes to generate (target: under 15 s for all of
// it), and the archive's size against the meshes it holds.
#include "tools/assets/DataSet.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

std::filesystem::path scratch(const char* what)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trox-bench-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    return dir;
}

void pictures(benchmark::State& state)
{
    const std::filesystem::path dir = scratch("pictures");
    std::string error;
    for (auto _ : state)
        if (!writePictures((dir / "data").string(), &error))
            state.SkipWithError(error.c_str());
    std::filesystem::remove_all(dir);
}

void meshArchive(benchmark::State& state)
{
    const std::filesystem::path dir = scratch("archive");
    std::string error;
    std::vector<MeshEntry> meshes;
    for (auto _ : state)
        if (!buildShowMeshes(&meshes, &error) || !writeMeshArchive((dir / "blow.job").string(), meshes, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    size_t meshBytes = 0;
    for (const MeshEntry& m : meshes)
        meshBytes += m.bytes.size();
    if (std::filesystem::exists(dir / "blow.job")) {
        const double archiveBytes = double(std::filesystem::file_size(dir / "blow.job"));
        state.counters["mesh_bytes"] = double(meshBytes);
        state.counters["archive_bytes"] = archiveBytes;
        state.counters["archive_ratio"] = archiveBytes / double(meshBytes);
    }
    std::filesystem::remove_all(dir);
}

void wholeSet(benchmark::State& state)
{
    const std::filesystem::path dir = scratch("set");
    std::string error;
    for (auto _ : state)
        if (!writeDataSet(dir.string(), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(pictures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(meshArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeSet)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
