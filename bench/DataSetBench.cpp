// How long the default data set takes to generate (target: under 15 s for all of
// it), and the archive's size against the meshes it holds.
#include "tests/support/TempDir.h"
#include "tools/assets/DataSet.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// A data set's folder with its data/, removed with the object.
struct Scratch : TempDir {
    // TempDir is built first, so path exists by the time data/ is made beneath it.
    Scratch() : TempDir("trox-bench") { std::filesystem::create_directories(path / "data"); }
};

void pictures(benchmark::State& state)
{
    const Scratch scratch;
    const std::filesystem::path& dir = scratch.path;
    std::string error;
    for (auto _ : state)
        if (!writePictures((dir / "data").string(), &error))
            state.SkipWithError(error.c_str());
}

void meshArchive(benchmark::State& state)
{
    const Scratch scratch;
    const std::filesystem::path& dir = scratch.path;
    std::string error;
    std::vector<MeshEntry> meshes;
    // The meshes are built anew in each iteration and their time counts too; when building fails,
    // the || skips the archive.
    for (auto _ : state)
        if (!buildShowMeshes(&meshes, &error) || !writeMeshArchive((dir / "blow.job").string(), meshes, &error)) {
            state.SkipWithError(error.c_str());
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            break;
        }
    size_t meshBytes = 0;
    for (const MeshEntry& m : meshes)
        meshBytes += m.bytes.size();
    // The file is missing when the first build fails, and file_size would throw then.
    if (std::filesystem::exists(dir / "blow.job")) {
        const double archiveBytes = double(std::filesystem::file_size(dir / "blow.job"));
        state.counters["mesh_bytes"] = double(meshBytes);
        state.counters["archive_bytes"] = archiveBytes;
        // Below 1 the archive is smaller than its meshes: 25 bytes for 100 of mesh give 0.25.
        state.counters["archive_ratio"] = archiveBytes / double(meshBytes);
    }
}

void wholeSet(benchmark::State& state)
{
    const Scratch scratch;
    const std::filesystem::path& dir = scratch.path;
    std::string error;
    for (auto _ : state)
        if (!writeDataSet(dir.string(), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
}

} // namespace

BENCHMARK(pictures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(meshArchive)->Unit(benchmark::kMillisecond);
// One iteration is a whole generation, so the seconds shown compare directly with the target.
BENCHMARK(wholeSet)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
