// The frame tests' shared scene: the default pictures and meshes as plain files.
#include "tests/timeline/FrameWorld.h"

#include "timeline/RenderFrame.h"

#include "tests/support/TempDir.h"
#include "tools/assets/DataSet.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Builds one context and one scene on the first call to get and hands the same pointer to later
// callers. The constructor goes from context to data files to scene, and a failure on the way
// returns early with scene empty and the reason in worldFailure. get takes the empty scene as the
// sign of failure, and the skip macro prints the reason through failure.
std::string worldFailure;

bool writeData(const std::string& folder, std::string* error)
{
    const std::string data = folder + "/data";
    std::filesystem::create_directories(data);
    std::vector<MeshEntry> meshes;
    if (!writePictures(data, error) || !buildShowMeshes(&meshes, error))
        return false;
    for (const MeshEntry& m : meshes) {
        FILE* f = std::fopen((data + "/" + m.name).c_str(), "wb");
        if (!f || std::fwrite(m.bytes.data(), 1, m.bytes.size(), f) != m.bytes.size()) {
            *error = std::string("cannot write ") + m.name;
            if (f)
                std::fclose(f);
            return false;
        }
        std::fclose(f);
    }
    return true;
}

} // namespace

FrameWorld::FrameWorld() : gl(640, 480)
{
    if (!gl.ok()) {
        worldFailure = gl.failure();
        return;
    }
    window.width = 640;
    window.height = 480;
    window.glActiveTextureARB = (decltype(window.glActiveTextureARB))gl.procAddress("glActiveTextureARB");
    const TempDir folder("frame-data", std::string(TROX_BINARY_DIR) + "/tests/timeline");
    std::string error;
    if (!writeData(folder.path.string(), &error)) {
        worldFailure = "default data set: " + error;
        return;
    }
    const std::filesystem::path before = std::filesystem::current_path();
    // The scene is given no path, so data/ is reached through the working directory, which is put
    // back afterwards for the rest of the program.
    std::filesystem::current_path(folder.path);
    scene = std::make_unique<DemoScene>(&window);
    std::filesystem::current_path(before);
    proveSums(*scene);
}

FrameWorld* FrameWorld::get()
{
    // Runs once: a failed build is kept as null and not tried again by the next test.
    static FrameWorld* world = [] {
        auto* w = new FrameWorld();
        if (!w->scene) {
            delete w;
            return static_cast<FrameWorld*>(nullptr);
        }
        return w;
    }();
    return world;
}

const std::string& FrameWorld::failure()
{
    return worldFailure;
}

std::vector<uint8_t> FrameWorld::readSlot(int slot) const
{
    Texture& t = *scene->textures[slot];
    std::vector<uint8_t> rgba(size_t(t.width) * size_t(t.height) * 4);
    t.bind();
    // Rows come without padding, so width * height * 4 bytes hold the level exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
