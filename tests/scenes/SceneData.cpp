// Small procedural pictures (JPEG) and .ob3 meshes for the scene tests.
#include "tests/scenes/SceneWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <stdexcept>

namespace {

using Painter = void (*)(int x, int y, uint8_t* rgb);

// Paints the whole square picture into memory, three bytes a pixel, then compresses it row by row.
// A file that cannot be opened throws, but a libjpeg error ends the process, as the standard error
// manager does.
void writeJpeg(const std::string& path, int size, Painter paint)
{
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            paint(x, y, &rgb[(size_t(y) * size + x) * 3]);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Must be set before jpeg_create_compress, which already reports its errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = size;
    info.image_height = size;
    // The component count and colour space must precede jpeg_set_defaults, which chooses its
    // settings from them. The quality follows because the defaults would overwrite it.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline after each row. At size 64, row 10 starts at byte 10 * 64
    // * 3 = 1920.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[size_t(info.next_scanline) * size * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out the remaining compressed data, so the file has to stay open until after this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// Clamps before the cast, since converting a double outside the byte's range is undefined.
// Fractions are cut off, not rounded.
void put(uint8_t* rgb, double r, double g, double b)
{
    rgb[0] = uint8_t(std::clamp(r, 0.0, 255.0));
    rgb[1] = uint8_t(std::clamp(g, 0.0, 255.0));
    rgb[2] = uint8_t(std::clamp(b, 0.0, 255.0));
}

void radial(int x, int y, uint8_t* rgb)
{
    const double d = std::hypot(x - 31.5, y - 31.5) / 45;
    put(rgb, 255 * (1 - d), 220 * (1 - d * d), 160 + 90 * std::cos(d * 6));
}

// Squares of 8 pixels, bright where the column and row numbers add up to an even number. Pixel (8,
// 0) gives 1 + 0, so it is dark.
void checker(int x, int y, uint8_t* rgb)
{
    const bool on = ((x / 8) + (y / 8)) % 2 == 0;
    put(rgb, on ? 150 : 70, on ? 160 : 80, on ? 190 : 90);
}

void stripes(int x, int, uint8_t* rgb)
{
    const double v = 0.5 + 0.5 * std::sin(x * 0.4);
    put(rgb, 60 + 190 * v, 120 + 120 * v, 255);
}

// The two waves of 0.25 around 0.5 keep v within 0..1.
void cloud(int x, int y, uint8_t* rgb)
{
    const double v = 0.5 + 0.25 * std::sin(x * 0.3) + 0.25 * std::cos(y * 0.23 + x * 0.05);
    put(rgb, 255 * v, 255 * v, 255 * v);
}

// Red stays at 255, green within 80..230 and blue within 0..30, so the order red, green, blue
// holds in every pixel.
void fire(int x, int y, uint8_t* rgb)
{
    const double v = 0.5 + 0.5 * std::sin(x * 0.5 + y * 0.2);
    put(rgb, 255, 80 + 150 * v, 30 * v);
}

void rings(int x, int y, uint8_t* rgb)
{
    const double v = 0.5 + 0.5 * std::sin(std::hypot(x - 32, y - 32) * 0.8);
    put(rgb, 200 * v, 90 + 100 * v, 255 * v);
}

void grey(int, int, uint8_t* rgb)
{
    put(rgb, 128, 128, 128);
}

// Low byte first, with negatives in two's complement: -20 is written as EC FF. Values must fit in
// 16 bits.
void writeU16(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// A closed box, faces wound counter-clockwise seen from outside.
void writeBox(const std::string& path, int hx, int hy, int hz, int cy)
{
    std::vector<uint8_t> out;
    // The counts of corners and triangles come first and must match the loops below: 8 corners,
    // and 6 faces of 2 triangles. The file is 4 + 8 * 6 + 12 * 20 = 292 bytes.
    writeU16(out, 8);
    writeU16(out, 12);
    // Bits 0, 1 and 2 of i pick the sign of x, y and z. Corner 5 is (+hx, cy - hy, +hz).
    for (int i = 0; i < 8; ++i) {
        writeU16(out, (i & 1) ? hx : -hx);
        writeU16(out, cy + ((i & 2) ? hy : -hy));
        writeU16(out, (i & 4) ? hz : -hz);
    }
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        for (const int tri : {0, 1}) {
            // Splits the face into a fan around its first corner, which keeps the winding: {0, 2,
            // 3, 1} becomes 0, 2, 3 and 0, 3, 1.
            const int corners[3] = {q[0], q[1 + tri], q[2 + tri]};
            for (int c : corners)
                writeU16(out, c);
            writeU16(out, 0);
            // Listed in the same fan order as the corners, so the two halves together span one
            // 0..256 square per face.
            static const int st[2][3][2] = {{{0, 0}, {256, 0}, {256, 256}}, {{0, 0}, {256, 256}, {0, 256}}};
            for (const auto& uv : st[tri]) {
                writeU16(out, uv[0]);
                writeU16(out, uv[1]);
            }
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

} // namespace

void writeSceneData(const std::string& folder)
{
    const std::string data = folder + "/data/";
    std::filesystem::create_directories(data);
    const std::pair<const char*, Painter> pictures[] = {
        {"atoltest.jpg", radial},      {"metalli3dark2.jpg", checker}, {"atoltest_small.jpg", stripes},
        {"silma3b.jpg", grey},         {"mouth2b.jpg", grey},          {"mouth2.jpg", grey},
        {"mouth.jpg", grey},           {"cloud2.jpg", cloud},          {"precred2.jpg", grey},
        {"aula2.jpg", grey},           {"aula3.jpg", grey},            {"fire.jpg", fire},
        {"riptring2.jpg", rings},
    };
    // The size must stay 64 for radial and rings, whose centres are fixed numbers.
    for (const auto& [name, paint] : pictures)
        writeJpeg(data + name, 64, paint);
    // The sizes are half extents around cy: the second box, for example, reaches from y = 13 to y
    // = 57.
    writeBox(data + "nokat.ob3", 20, 100, 20, 0);
    writeBox(data + "peto.ob3", 22, 22, 22, 35);
    writeBox(data + "3dgridi.ob3", 1, 1, 1, 0);
}
