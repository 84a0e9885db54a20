// Pictures, meshes and a scratch working directory made by the asset tests.
#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// Writes a JPEG of `components` channels (1 grey, 3 colour, 4 CMYK) at top quality;
// `colourAt(x, y)` gives each pixel, y = 0 the top row. Returns false on failure.
bool writeJpeg(const std::filesystem::path& path, int width, int height, int components,
               const std::function<Rgb(int x, int y)>& colourAt);


// The bytes of an .ob3 file, built a field at a time.
struct Ob3Face {
    uint16_t vertices[3];
    uint16_t fourth;
    int16_t texCoords[3][2]; // s, t per corner, in 1/256
};

struct Ob3Vertex {
    int16_t x, y, z;
};

std::vector<uint8_t> ob3Bytes(const std::vector<Ob3Vertex>& vertices, const std::vector<Ob3Face>& faces);
// Counts written as given, whatever the records that follow.
std::vector<uint8_t> ob3Bytes(uint16_t vertexCount, uint16_t faceCount, const std::vector<Ob3Vertex>& vertices,
                              const std::vector<Ob3Face>& faces);

class HeadlessGl;

// One headless context for the whole test program, never torn down: unloading
// the GL driver before exit would hide its own allocations from the leak report.
HeadlessGl& sharedGl();

