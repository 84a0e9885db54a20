// One headless GL context with a DemoScene loaded from small generated pictures and
// meshes, shared by every drawing test of the program.
#pragma once

#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "tests/support/HeadlessGl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SceneWorld {
public:
    // The shared world; null when no GL context could be made (see failure()).
    static SceneWorld* get();
    static const char* failure();

    // Prepares the 512x256 scene pass the way the frame does, with clear colour c.
    void beginPass(float r, float g, float b);
    // RGBA bytes of the scene pass, bottom row first.
    std::vector<uint8_t> readPass() const;
    std::array<uint8_t, 4> passPixel(int x, int y) const;

    HeadlessGl gl;
    GlWindow window;
    std::unique_ptr<DemoScene> scene;

private:
    SceneWorld();
};

// Writes a folder holding data/ with the thirteen pictures and three meshes.
void writeSceneData(const std::string& folder);

// Pixels that differ from the colour by more than the tolerance.
int countDiffering(const std::vector<uint8_t>& rgba, std::array<uint8_t, 3> colour, int tolerance);

#define TROX_REQUIRE_SCENE(world)                                              \
    do {                                                                       \
        if (!(world))                                                          \
            GTEST_SKIP() << "no headless GL context: " << SceneWorld::failure(); \
    } while (0)
