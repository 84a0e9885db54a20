// Test fixtures: JPEG writing through libjpeg, .ob3 bytes and scratch directories.
#include "tests/assets/TestAssets.h"

#include "tests/support/HeadlessGl.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// Produces the input of the asset tests: JPEG files on disk and mesh bytes in memory. For a
// picture, the writer asks a colour callback for each pixel, packs one row at a time and hands it
// to libjpeg. Mesh data is appended field by field as 16-bit values, low byte first, so 0x1234
// becomes 34 12 on any host. The shared GL context is created on the first request and handed out
// again after that.
void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// One channel takes only the red value as grey, so a grey picture needs its shade in r.
std::vector<uint8_t> scanline(int width, int y, int components, const std::function<Rgb(int, int)>& colourAt)
{
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) {
        Rgb c = colourAt(x, y);
        if (components == 1) {
            row.push_back(c.r);
        } else if (components == 3) {
            row.insert(row.end(), {c.r, c.g, c.b});
        } else {
            // Inverted, as files with the Adobe marker carry CMYK: no ink is 255.
            row.insert(row.end(), {c.r, c.g, c.b, 255});
        }
    }
    return row;
}

} // namespace

bool writeJpeg(const std::filesystem::path& path, int width, int height, int components,
               const std::function<Rgb(int x, int y)>& colourAt)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The error manager must be set before the encoder is created. The standard one ends the
    // process on a libjpeg error, so a false result comes only from opening or closing the file.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = components;
    // Set before jpeg_set_defaults, which derives the file's colour space and component table from
    // it.
    encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 100, TRUE);
    for (int c = 0; c < encoder.num_components; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1; // no chroma blur
    jpeg_start_compress(&encoder, TRUE);
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row = scanline(width, y, components, colourAt);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    // Closing flushes the last buffered bytes, so a full disk can still show up here.
    return std::fclose(file) == 0;
}

// Four header bytes, then 6 per vertex and 20 per face: 3 vertices and 1 face give 4 + 18 + 20 =
// 42 bytes.
std::vector<uint8_t> ob3Bytes(uint16_t vertexCount, uint16_t faceCount, const std::vector<Ob3Vertex>& vertices,
                              const std::vector<Ob3Face>& faces)
{
    std::vector<uint8_t> out;
    putU16(out, vertexCount);
    putU16(out, faceCount);
    for (const Ob3Vertex& v : vertices)
        for (int16_t c : {v.x, v.y, v.z})
            putU16(out, uint16_t(c));
    for (const Ob3Face& f : faces) {
        for (uint16_t index : f.vertices)
            putU16(out, index);
        putU16(out, f.fourth);
        for (const auto& st : f.texCoords)
            for (int16_t value : st)
                putU16(out, uint16_t(value));
    }
    return out;
}

std::vector<uint8_t> ob3Bytes(const std::vector<Ob3Vertex>& vertices, const std::vector<Ob3Face>& faces)
{
    return ob3Bytes(uint16_t(vertices.size()), uint16_t(faces.size()), vertices, faces);
}

HeadlessGl& sharedGl()
{
    static HeadlessGl* gl = new HeadlessGl(640, 480);
    return *gl;
}
