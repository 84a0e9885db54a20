// Textures and framebuffer reads for the composition tests.
#pragma once

#include "assets/Texture.h"
#include "tests/support/HeadlessGl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One context for the whole program, never torn down: unloading the driver at each
// test's end would hide its allocations from the leak checker's suppressions.
inline HeadlessGl& sharedGl()
{
    static HeadlessGl* gl = new HeadlessGl(640, 480);
    return *gl;
}

// An RGB picture texture with nearest sampling, texel (x, y) = colour(x, y); y = 0 is t = 0.
inline std::unique_ptr<Texture> makeTexture(int width, int height,
                                            const std::function<void(int, int, uint8_t*)>& colour)
{
    auto* pixels = new uint8_t[size_t(width) * size_t(height) * 3];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colour(x, y, pixels + (size_t(y) * width + x) * 3);
    return std::make_unique<Texture>(pixels, width, height, 24, 1);
}

inline std::unique_ptr<Texture> makeUniform(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    return makeTexture(width, height, [=](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    });
}

inline void clearWindow(float r, float g, float b)
{
    glViewport(0, 0, 640, 480);
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// RGBA of one pixel of a readPixels result that is `width` pixels wide.
inline const uint8_t* pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    return rgba.data() + (size_t(y) * width + x) * 4;
}
