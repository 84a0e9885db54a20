// Start-up cost of the scene's resources: the whole DemoScene construction, and
// its two heavy steps, picture decoding and mesh preparation.
//
// TROX_ASSETS_DIR names a folder holding data\ and blow.job to load; without it the
// benchmark writes the default data set's pictures and mesh archive itself, or,
// in a build without the archive writer, stand-in pictures and plain mesh files.
#include "assets/DemoScene.h"
#include "assets/JpegLoader.h"
#include "platform/GlWindow.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/HeadlessGl.h"

#include "tools/assets/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Times the building of a whole DemoScene, the decoding of one 512 x 512 JPEG and the computing of
// normals for a large mesh. The scene benchmark first calls dataFolder, which settles the working
// directory and its files once per process, outside the timed loop. It then draws on a headless GL
// context, with a scripted desktop collecting the error boxes. The other two make their own input
// and do not use that folder. The order of these names matters, because writeStandInData makes the
// first three pictures larger.
const char* const pictureFiles[] = {"atoltest.jpg", "metalli3dark2.jpg", "atoltest_small.jpg", "silma3b.jpg",
                                    "mouth2b.jpg",  "mouth2.jpg",        "mouth.jpg",          "cloud2.jpg",
                                    "precred2.jpg", "aula2.jpg",         "aula3.jpg",          "fire.jpg",
                                    "riptring2.jpg"};

// Each channel wraps to 8 bits, giving a busy picture that is the same on every run: x = 40, y = 0
// gives 280, 200 and 0, stored as 24, 200 and 0.
Rgb texture(int x, int y)
{
    return {uint8_t(x * 7 ^ y * 3), uint8_t((x + y) * 5), uint8_t(x * y)};
}

std::vector<uint8_t> ringMesh(int faces)
{
    std::vector<Ob3Vertex> vertices;
    std::vector<Ob3Face> records;
    // A strip of n faces needs n + 2 vertices, as face i joins i, i + 1 and i + 2. The moduli
    // share no factor, so a position repeats only after 97 * 89 * 31 = 267623 vertices, and each
    // coordinate fits 16 bits.
    for (int i = 0; i < faces + 2; ++i)
        vertices.push_back({int16_t(i % 97 * 100 - 4800), int16_t(i % 89 * 90 - 4000), int16_t(i % 31 * 50)});
    for (int i = 0; i < faces; ++i)
        records.push_back({{uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)}, 0, {{0, 0}, {256, 0}, {0, 256}}});
    return ob3Bytes(vertices, records);
}

bool writeDefaultData(const std::filesystem::path& root)
{
    std::string error;
    std::vector<MeshEntry> meshes;
    std::filesystem::create_directories(root / "data");
    bool ok = writePictures((root / "data").string(), &error) && buildShowMeshes(&meshes, &error) &&
              writeMeshArchive((root / "blow.job").string(), meshes, &error);
    if (!ok)
        std::fprintf(stderr, "bench_assets: default data set not written: %s\n", error.c_str());
    return ok;
}

void writeStandInData(const std::filesystem::path& root)
{
    std::filesystem::path data = root / "data";
    std::filesystem::create_directories(data);
    int n = 0;
    for (const char* file : pictureFiles) {
        // The first three pictures are 512 pixels square and the remaining ten 256.
        int size = n++ < 3 ? 512 : 256;
        writeJpeg(data / file, size, size, 3, texture);
    }
    writeFileBytes(data / "nokat.ob3", ringMesh(600));
    writeFileBytes(data / "peto.ob3", ringMesh(4000));
    writeFileBytes(data / "3dgridi.ob3", ringMesh(2000));
}

// The working directory the scene loads from, for the whole run.
struct DataFolder {
    DataFolder()
    {
        // A given folder is used as it is: nothing is written and scratch stays null.
        if (const char* given = std::getenv("TROX_ASSETS_DIR")) {
            std::filesystem::current_path(given);
            return;
        }
        scratch = std::make_unique<WorkingDir>("trox-assets");
        if (writeDefaultData(scratch->path))
            return;
        writeStandInData(scratch->path);
    }
    std::unique_ptr<WorkingDir> scratch;
};

DataFolder& dataFolder()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count; the static keeps the data from being written again.
    static DataFolder folder;
    return folder;
}

void DemoSceneConstruction(benchmark::State& state)
{
    dataFolder();
    HeadlessGl gl(640, 480);
    if (!gl.ok()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ScriptedDesktop reports;
    setDesktop(&reports);
    GlWindow window;
    for (auto _ : state) {
        DemoScene scene(&window);
        // Waits for the GL work the constructor queued, so that it counts in this pass. The
        // scene's destruction at the end of the loop body is timed too.
        glFinish();
    }
    // The desktop is unset while reports still exists, as reports is a local object.
    setDesktop(nullptr);
    if (!reports.boxes.empty())
        state.SkipWithError(("an asset failed: " + reports.boxes[0].text).c_str());
}
BENCHMARK(DemoSceneConstruction)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void DecodePicture512(benchmark::State& state)
{
    WorkingDir dir{"trox-assets"};
    writeJpeg(dir.path / "p.jpg", 512, 512, 3, texture);
    for (auto _ : state) {
        int w, h;
        uint8_t* pixels;
        decodeJpeg("p.jpg", w, h, pixels);
        // The caller owns the decoded pixels, and freeing them is part of the measured time.
        delete[] pixels;
    }
}
BENCHMARK(DecodePicture512)->Unit(benchmark::kMillisecond);

void ComputeNormals65535Faces(benchmark::State& state)
{
    Mesh mesh;
    mesh.vertexCount = 65535;
    mesh.faceCount = 65535;
    mesh.allocate();
    for (int v = 0; v < mesh.vertexCount; ++v)
        for (int c = 0; c < 3; ++c)
            mesh.positions[size_t(v) * 3 + size_t(c)] = float((v * (c + 3)) % 1000);
    // The remainder keeps the corners in range at the end of the mesh: face 65534 joins vertices
    // 65534, 6 and 13.
    for (int f = 0; f < mesh.faceCount; ++f)
        for (int c = 0; c < 3; ++c)
            mesh.faces[size_t(f)].vertices[c] = (f + c * 7) % mesh.vertexCount;
    for (auto _ : state) {
        mesh.computeNormals();
        benchmark::DoNotOptimize(mesh.vertexNormals.data());
    }
}
BENCHMARK(ComputeNormals65535Faces)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
