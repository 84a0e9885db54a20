// A headless 640x480 context with the show's scene loaded from the default data set,
// shared by the frame tests of one program.
#pragma once

#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "tests/support/HeadlessGl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FrameWorld {
public:
    static FrameWorld* get(); // null when no context or data set could be made
    static const std::string& failure();

    std::vector<uint8_t> readWindow() const { return gl.readPixels(0, 0, 640, 480); }
    std::vector<uint8_t> readSlot(int slot) const; // RGBA of the texture's level 0

    HeadlessGl gl;
    GlWindow window;
    std::unique_ptr<DemoScene> scene;

private:
    FrameWorld();
};

#define TROX_REQUIRE_FRAME_WORLD(world)                                          \
    do {                                                                         \
        if (!(world))                                                            \
            GTEST_SKIP() << "no frame world: " << FrameWorld::failure();         \
    } while (0)
