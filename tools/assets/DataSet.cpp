// The default data set, made from nothing but our own generators.
#include "tools/assets/DataSet.h"

#include "tools/assets/JpegFile.h"
#include "tools/assets/Pictures.h"
#include "tools/assets/ShowMeshes.h"
#include "tools/mesh/Ob3.h"

#include "data/ArchiveWriter.h"
#include "data/Settings.h"
#include "tools/soundtrack/Soundtrack.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

constexpr int jpegQuality = 90;
// 1 January 2000, 00:00: a fixed stamp keeps the archive the same on every run.
constexpr uint32_t fixedDosTime = (20u << 25) | (1u << 21) | (1u << 16);

void report(const char* what)
{
    std::fprintf(stderr, "trox-tool assets: %s\n", what);
}

bool makeDirectory(const std::string& path, std::string* error)
{
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code) {
        *error = path + ": " + code.message();
        return false;
    }
    return true;
}

} // namespace

bool writePictures(const std::string& dataDir, std::string* error)
{
    const std::vector<ShowPicture>& pictures = showPictures();
    std::mutex lock;
    std::string firstError;
    int done = 0;
    // The pictures run side by side and each spreads its rows over the cores, so
    // the small ones fill the gaps the large ones leave.
    parallelFor(int(pictures.size()), [&](int i) {
        const ShowPicture& picture = pictures[i];
        std::string failure;
        const bool ok = writeJpeg(dataDir + "/" + picture.fileName, picture.make(picture.width, picture.height),
                                  jpegQuality, &failure);
        std::lock_guard<std::mutex> hold(lock);
        if (!ok && firstError.empty())
            firstError = failure;
        std::fprintf(stderr, "trox-tool assets: picture %2d/%zu %s (%dx%d)\n", ++done, pictures.size(), picture.fileName,
                     picture.width, picture.height);
    });
    if (!firstError.empty()) {
        *error = firstError;
        return false;
    }
    return true;
}

bool buildShowMeshes(std::vector<MeshEntry>* meshes, std::string* error)
{
    struct Source {
        const char* name;
        FloatMesh (*make)();
    };
    const Source sources[] = {{"nokat.ob3", makeCrystalMesh}, {"peto.ob3", makeKnotMesh}, {"3dgridi.ob3", makeGridMesh}};
    meshes->clear();
    for (const Source& source : sources) {
        Ob3Mesh mesh;
        MeshEntry entry{source.name, {}};
        if (!quantise(source.make(), QuantiseOptions{}, &mesh, error) || !encodeOb3(mesh, &entry.bytes, error)) {
            *error = std::string(source.name) + ": " + *error;
            return false;
        }
        meshes->push_back(std::move(entry));
    }
    return true;
}

bool writeMeshArchive(const std::string& path, const std::vector<MeshEntry>& meshes, std::string* error)
{
    std::vector<ArchiveInput> entries;
    for (const MeshEntry& mesh : meshes)
        entries.push_back({mesh.name, mesh.bytes, fixedDosTime, 0x20});
    ArchiveOptions options;
    options.solid = true;
    options.multimedia = -1;
    const SecretText passphrase = archivePassphrase();
    options.passphrase = passphrase.cStr();
    const bool ok = writeArchive(path, entries, options, error);
    // The options' copy of the passphrase is wiped like the setting's own.
    std::fill(options.passphrase.begin(), options.passphrase.end(), '\0');
    return ok;
}

bool writeSoundtrackFile(const std::string& path, std::string* error)
{
    // The synthesizer reports through a plain function, so the last tenth shown lives here.
    static std::atomic<int> shownTenth;
    shownTenth = -1;
    return writeSoundtrack(path, error, [](double fraction) {
        const int tenth = int(fraction * 10);
        if (tenth > shownTenth.exchange(tenth))
            std::fprintf(stderr, "trox-tool assets: soundtrack %d%%\n", tenth * 10);
    });
}

// Plain mesh files beside the pictures would shadow the archive's meshes.
bool removeStaleMeshes(const std::string& dataDir, std::string* error)
{
    for (const char* name : {"nokat.ob3", "peto.ob3", "3dgridi.ob3"}) {
        const std::string path = dataDir + "/" + name;
        std::error_code code;
        if (std::filesystem::remove(path, code))
            std::fprintf(stderr, "trox-tool assets: removed %s, which would hide the archive's mesh\n", path.c_str());
        if (code) {
            *error = path + ": " + code.message();
            return false;
        }
    }
    return true;
}

bool writeDataSet(const std::string& outDir, std::string* error)
{
    const std::string dataDir = outDir + "/data";
    if (!makeDirectory(dataDir, error) || !removeStaleMeshes(dataDir, error))
        return false;
    // The music takes longest: it runs beside the pictures and meshes.
    std::string soundError;
    bool soundOk = false;
    std::thread sound([&] { soundOk = writeSoundtrackFile(dataDir + "/5.mp3", &soundError); });
    std::vector<MeshEntry> meshes;
    bool ok = writePictures(dataDir, error);
    if (ok) {
        ok = buildShowMeshes(&meshes, error) && writeMeshArchive(outDir + "/blow.job", meshes, error);
        if (ok)
            report("archive blow.job with nokat.ob3, peto.ob3, 3dgridi.ob3");
    }
    sound.join();
    if (ok && !soundOk) {
        *error = soundError;
        return false;
    }
    return ok;
}
