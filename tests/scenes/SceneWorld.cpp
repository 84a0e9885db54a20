// The shared headless scene for the drawing tests.
#include "tests/scenes/SceneWorld.h"

#include "tests/support/TempDir.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Builds one GL context and one loaded scene on first request and keeps them for the whole test
// program. get() runs the constructor once and records the reason here when there is no context;
// beginPass, readPass and passPixel then work on that shared context.
std::string worldFailure = "";

std::unique_ptr<TempDir> makeDataFolder()
{
    auto folder = std::make_unique<TempDir>("world", std::string(TROX_BINARY_DIR) + "/scene-data");
    writeSceneData(folder->path.string());
    return folder;
}

} // namespace

SceneWorld::SceneWorld() : gl(640, 480)
{
    // Leaves scene null; get() checks the context again and discards such a world.
    if (!gl.ok())
        return;
    window.width = 640;
    window.height = 480;
    window.glActiveTextureARB = (decltype(window.glActiveTextureARB))gl.procAddress("glActiveTextureARB");
    // A folder holding a real data set may be named instead of the generated one.
    const char* given = std::getenv("TROX_SCENE_DATA");
    // Held until the constructor returns, so the folder object outlives the loading below. It
    // stays null when the environment names a folder.
    const std::unique_ptr<TempDir> made = given ? nullptr : makeDataFolder();
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory is process-wide, so it is changed only while the scene loads and put
    // back afterwards.
    std::filesystem::current_path(given ? std::filesystem::path(given) : made->path);
    scene = std::make_unique<DemoScene>(&window);
    std::filesystem::current_path(before);
}

SceneWorld* SceneWorld::get()
{
    // Initialised once, so a failed attempt is not repeated and later calls get the same null.
    static SceneWorld* world = [] {
        auto* w = new SceneWorld();
        if (!w->gl.ok()) {
            // Copied before the delete, since the context that holds the message goes with it.
            worldFailure = w->gl.failure();
            delete w;
            return static_cast<SceneWorld*>(nullptr);
        }
        return w;
    }();
    return world;
}

const char* SceneWorld::failure()
{
    return worldFailure.c_str();
}

void SceneWorld::beginPass(float r, float g, float b)
{
    resetTextureUnits(*scene);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glClear obeys the depth mask, and some scenes leave it off; without this line the old depth
    // values would survive the clear.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, 512, 256);
    glClearColor(r, g, b, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<uint8_t> SceneWorld::readPass() const
{
    glFinish();
    return gl.readPixels(0, 0, 512, 256);
}

std::array<uint8_t, 4> SceneWorld::passPixel(int x, int y) const
{
    const std::vector<uint8_t> p = gl.readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

int countDiffering(const std::vector<uint8_t>& rgba, std::array<uint8_t, 3> colour, int tolerance)
{
    int count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(colour[c])) > tolerance) {
                ++count;
                // Leaves the channel loop only, so a pixel counts once however many channels
                // differ.
                break;
            }
    return count;
}
