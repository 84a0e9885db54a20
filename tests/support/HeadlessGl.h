// A GL context with no display for tests that draw: SDL's offscreen driver on Mesa.
#pragma once

#include <cstdint>
#include <vector>

class HeadlessGl {
public:
    explicit HeadlessGl(int width = 640, int height = 480);
    ~HeadlessGl();
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

    bool ok() const { return context != nullptr; }
    const char* failure() const { return why; }
    // RGBA bytes of the rectangle, bottom row first, as glReadPixels gives them.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h) const;
    void* procAddress(const char* name) const;

    int width, height;

private:
    void* window = nullptr;
    void* context = nullptr;
    const char* why = "";
};

// Skips the current test, saying why, when no headless context can be made.
#define TROX_REQUIRE_GL(gl)                                            \
    do {                                                               \
        if (!(gl).ok())                                                \
            GTEST_SKIP() << "no headless GL context: " << (gl).failure(); \
    } while (0)
