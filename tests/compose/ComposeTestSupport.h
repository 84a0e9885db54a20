// Textures and framebuffer reads for the composition tests.
#pragma once

#include "assets/Texture.h"
#include "compose/SumProbe.h"
#include "tests/support/HeadlessGl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// What the shared context's probe showed of the summed paths. A test of a sum's bytes
// holds only where the probe found the driver blending as the sum rounds.
inline const SumVerdicts& sharedSums()
{
    static const SumVerdicts verdicts = probeSums();
    return verdicts;
}

#define TROX_REQUIRE_SUM(verdict)                                                                 \
    do {                                                                                          \
        if (!(verdict).agrees)                                                                    \
            GTEST_SKIP() << "this driver blends otherwise than the sum rounds: " << (verdict).why; \
    } while (0)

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

// clearWindow, the cleared colour stored as the framebuffer's bytes before the next
// draw: softpipe keeps a cleared tile at the float clear colour until a flush, so two
// draws compared pixel for pixel would otherwise blend onto colours no pixel holds, and
// differ by where its tile cache happened to write back.
inline void clearWindowToStoredBytes(float r, float g, float b)
{
    clearWindow(r, g, b);
    glFinish();
}

// RGBA of one pixel of a readPixels result that is `width` pixels wide.
inline const uint8_t* pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    return rgba.data() + (size_t(y) * width + x) * 4;
}

// How far two RGBA reads lie apart in their colour channels (alpha left out).
struct ColourDifference {
    int largest = 0;
    double mean = 0; // per channel
};

inline ColourDifference colourDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    ColourDifference d;
    long sum = 0, count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, diff);
        sum += diff;
        ++count;
    }
    d.mean = count ? double(sum) / double(count) : 0.0;
    return d;
}
